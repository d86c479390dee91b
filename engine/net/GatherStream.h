#pragma once
// A stream layer under a WebSocket stream that turns many queued messages into
// one socket write. While corked, what is written collects in a buffer and
// the write completes at once; the collected bytes go out in one write when
// uncorked, when they pass kFlushBytes, or when the write before them ends.
// Written while not corked (control frames, a lone message), the bytes join the
// collected ones and the write completes when they are sent, so a closing
// handshake never overtakes what was queued before it. Reads pass through.
// Used on its connection's strand only. Internal to the WebSocket client.

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine::net {

template <class Next>
class GatherStream {
 public:
  using next_layer_type = Next;
  using executor_type = typename Next::executor_type;
  using lowest_layer_type = typename Next::socket_type;
  static constexpr size_t kFlushBytes = 64 * 1024;

  template <class Arg>
  explicit GatherStream(Arg&& arg) : next_(std::forward<Arg>(arg)) {}

  Next& next_layer() { return next_; }
  const Next& next_layer() const { return next_; }
  executor_type get_executor() { return next_.get_executor(); }
  lowest_layer_type& lowest_layer() { return next_.socket(); }
  const lowest_layer_type& lowest_layer() const { return next_.socket(); }

  // The flushes hold the owner (the connection) while they are in flight.
  void SetOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }
  void Cork() { corked_ = true; }
  void Uncork() {
    corked_ = false;
    Flush();
  }

  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    return next_.async_read_some(buffers, std::forward<Handler>(handler));
  }

  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code, size_t)>(
        [self = this](auto done, const Buffers& b) { self->Write(b, std::move(done)); }, handler, buffers);
  }

 private:
  using Done = boost::asio::any_completion_handler<void(boost::beast::error_code, size_t)>;
  struct Waiter {
    Done done;
    size_t bytes;
  };

  template <class Buffers, class H>
  void Write(const Buffers& buffers, H done) {
    size_t n = boost::asio::buffer_size(buffers);
    if (failed_) {
      boost::asio::post(get_executor(), boost::beast::bind_front_handler(std::move(done), failed_, size_t{0}));
      return;
    }
    size_t at = pending_.size();
    pending_.resize(at + n);
    boost::asio::buffer_copy(boost::asio::buffer(pending_.data() + at, n), buffers);
    if (corked_) {
      boost::asio::post(get_executor(),
                        boost::beast::bind_front_handler(std::move(done), boost::beast::error_code{}, n));
      if (pending_.size() >= kFlushBytes) Flush();
      return;
    }
    waiting_.push_back(Waiter{Done(std::move(done)), n});
    Flush();
  }

  void Flush() {
    if (flushing_ || pending_.empty()) return;
    std::shared_ptr<void> keep = owner_.lock();
    if (!keep) return;
    flushing_ = true;
    sending_.swap(pending_);
    pending_.clear();
    sendingWaiters_.swap(waiting_);
    boost::asio::async_write(next_, boost::asio::buffer(sending_),
                             [this, keep = std::move(keep)](boost::beast::error_code ec, size_t) {
                               flushing_ = false;
                               sending_.clear();
                               if (ec && !failed_) {
                                 failed_ = ec;
                                 // Writes that already completed are lost: end the reads too.
                                 boost::beast::error_code ignored;
                                 next_.socket().shutdown(Next::socket_type::shutdown_both, ignored);
                               }
                               std::vector<Waiter> done;
                               done.swap(sendingWaiters_);
                               for (Waiter& w : done) std::move(w.done)(ec, ec ? 0 : w.bytes);
                               if (!failed_ && (!corked_ || pending_.size() >= kFlushBytes || !waiting_.empty()))
                                 Flush();
                               else if (failed_)
                                 FailWaiting();
                             });
  }

  void FailWaiting() {
    std::vector<Waiter> done;
    done.swap(waiting_);
    pending_.clear();
    for (Waiter& w : done) std::move(w.done)(failed_, 0);
  }

  Next next_;
  std::weak_ptr<void> owner_;
  bool corked_ = false;
  bool flushing_ = false;
  boost::beast::error_code failed_;
  std::vector<char> pending_;  // collected, not yet being sent
  std::vector<char> sending_;  // the write in flight
  std::vector<Waiter> waiting_, sendingWaiters_;
};

// The closing handshake's teardown is the next layer's.
template <class Next>
void teardown(boost::beast::role_type role, GatherStream<Next>& stream, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, GatherStream<Next>& stream, Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace engine::net
