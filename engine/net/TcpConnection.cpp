/*
 * Runs one TCP client connection on asio, with connecting, reading, writing and closing all
 * started by work posted to a single strand. The resolver, socket and timers use that strand as
 * their executor, so their handlers run one at a time and the connection's state needs no lock.
 * Each pending handler holds a shared_ptr to the connection, which keeps it alive until the last
 * one has run. Timers bound the connect and each write by closing the socket, and the aborted
 * operation then reports the failure through its own callback.
 */
#include "engine/net/TcpConnection.h"

#include "engine/core/PendingWork.h"

#include "engine/net/IoService.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <deque>

namespace engine::net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// Touched only from strand handlers once constructed, apart from the destructor, which runs when
// no handler is left.
struct TcpConnection::Impl {
  explicit Impl(TcpOptions o)
      : options(o),
        strand(asio::make_strand(IoService::Get().context())),
        resolver(strand),
        socket(strand),
        connectTimer(strand),
        writeTimer(strand) {}

  struct Write {
    std::vector<uint8_t> bytes;
    WriteDone done;
  };

  TcpOptions options;
  asio::strand<asio::io_context::executor_type> strand;
  tcp::resolver resolver;
  tcp::socket socket;
  asio::steady_timer connectTimer;
  asio::steady_timer writeTimer;
  std::deque<Write> writes;
  // Set by Close and not reset, so a closed connection cannot be connected again.
  bool closed = false;
  // Concerns the connect only; a write timeout is recognised by what cancelling its timer returns.
  bool timedOut = false;
};

namespace {
// Splits milliseconds into the seconds and microseconds of a timeval: 1500 becomes 1 s and 500000
// us.
void SetSocketTimeout(tcp::socket& socket, int option, int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  ::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv);
}
}  // namespace

// The asynchronous methods call shared_from_this, so the object has to be owned by a shared_ptr
// from the start.
std::shared_ptr<TcpConnection> TcpConnection::Create(TcpOptions options) {
  return std::make_shared<TcpConnection>(Passkey{}, options);
}

TcpConnection::TcpConnection(Passkey, TcpOptions options) : impl_(std::make_unique<Impl>(options)) {}

TcpConnection::~TcpConnection() {
  // Completions hold the connection, so nothing is pending on the strand here.
  error_code ignored;
  impl_->socket.close(ignored);
}

void TcpConnection::AsyncConnect(std::string host, uint16_t port, ConnectDone done) {
  // Frame-stepped runs hold game time still until the connect has an outcome:
  // done is where it is handed over.
  auto pending = std::make_shared<PendingWork::Token>(PendingWork::Begin());
  // The wrapper covers every outcome below, including the early refusal, and releases the token
  // only after done has returned.
  done = [done = std::move(done), pending](const std::string& error) {
    done(error);
    pending->Release();
  };
  asio::post(
      impl_->strand, [self = shared_from_this(), host = std::move(host), port, done = std::move(done)]() mutable {
        Impl& impl = *self->impl_;
        if (impl.closed) {
          done("the connection was closed");
          return;
        }
        // One deadline spans the name lookup and all the connection attempts together.
        impl.connectTimer.expires_after(std::chrono::milliseconds(impl.options.connectTimeoutMs));
        impl.connectTimer.async_wait([self](error_code ec) {
          if (ec) return;
          self->impl_->timedOut = true;
          self->impl_->resolver.cancel();
          error_code ignored;
          self->impl_->socket.close(ignored);
        });
        auto finish = std::make_shared<ConnectDone>(std::move(done));
        // Only IPv4 addresses are asked for; async_connect then tries the results in turn until
        // one accepts.
        impl.resolver.async_resolve(
            tcp::v4(), host, std::to_string(port), [self, finish](error_code ec, tcp::resolver::results_type results) {
              Impl& impl = *self->impl_;
              if (ec) {
                impl.connectTimer.cancel();
                (*finish)(impl.timedOut ? "connect timed out" : ec.message());
                return;
              }
              asio::async_connect(impl.socket, results, [self, finish](error_code ec, const tcp::endpoint&) {
                Impl& impl = *self->impl_;
                impl.connectTimer.cancel();
                // Close may run after the connect has succeeded but before this handler does; the
                // success is then turned into an abort.
                if (!ec && impl.closed) ec = asio::error::operation_aborted;
                if (ec) {
                  (*finish)(impl.timedOut ? "connect timed out" : ec.message());
                  return;
                }
                error_code ignored;
                impl.socket.set_option(tcp::no_delay(impl.options.noDelay), ignored);
                SetSocketTimeout(impl.socket, SO_SNDTIMEO, impl.options.sendTimeoutMs);
                SetSocketTimeout(impl.socket, SO_RCVTIMEO, impl.options.receiveTimeoutMs);
                self->connected_ = true;
                (*finish)({});
              });
            });
      });
}

// The caller's buffer is not copied and must stay valid until done runs. A read delivers whatever
// has arrived, up to size bytes, so a message may take several reads.
void TcpConnection::AsyncRead(uint8_t* data, size_t size, ReadDone done) {
  asio::post(impl_->strand, [self = shared_from_this(), data, size, done = std::move(done)]() mutable {
    self->impl_->socket.async_read_some(asio::buffer(data, size),
                                        [self, done = std::move(done)](error_code ec, size_t n) {
                                          // The connection stays "connected" until closed: the
                                          // reader decides what an end or a failure means.
                                          if (ec == asio::error::eof) {
                                            // An orderly end by the peer is no error: it shows as
                                            // an empty message with 0 bytes.
                                            done({}, 0);
                                          } else if (ec) {
                                            done(ec.message(), 0);
                                          } else {
                                            done({}, n);
                                          }
                                        });
  });
}

void TcpConnection::AsyncWrite(std::vector<uint8_t> bytes, WriteDone done) {
  asio::post(impl_->strand, [self = shared_from_this(), bytes = std::move(bytes), done = std::move(done)]() mutable {
    Impl& impl = *self->impl_;
    impl.writes.push_back(Impl::Write{std::move(bytes), std::move(done)});
    // The front entry is the write in flight. A size of 1 means the queue was idle, so the chain
    // has to be started; otherwise the running write's handler picks this entry up. Adding at the
    // back of a deque leaves the front entry, and the bytes being sent, where they are.
    if (impl.writes.size() == 1) self->WriteNext();
  });
}

void TcpConnection::WriteNext() {
  Impl& impl = *impl_;
  // The deadline starts afresh for each queued buffer, so a long queue may take longer than
  // sendTimeoutMs in total.
  impl.writeTimer.expires_after(std::chrono::milliseconds(impl.options.sendTimeoutMs));
  impl.writeTimer.async_wait([self = shared_from_this()](error_code ec) {
    if (ec) return;
    self->connected_ = false;
    error_code ignored;
    self->impl_->socket.close(ignored);
  });
  asio::async_write(impl.socket, asio::buffer(impl.writes.front().bytes),
                    [self = shared_from_this()](error_code ec, size_t) {
                      Impl& impl = *self->impl_;
                      // cancel returns how many waits it stopped: 1 means the write ended first, 0
                      // that the timer had already expired, so an error then counts as a timeout.
                      bool timedOut = impl.writeTimer.cancel() == 0 && ec;
                      Impl::Write done = std::move(impl.writes.front());
                      impl.writes.pop_front();
                      if (done.done) done.done(!ec ? std::string() : timedOut ? "write timed out" : ec.message());
                      if (ec) {
                        // Nothing after a failed write can be framed correctly:
                        // the connection ends here, and the pending read with it.
                        self->connected_ = false;
                        error_code ignored;
                        impl.socket.close(ignored);
                        // A callback that calls AsyncWrite here only posts to the strand, so the
                        // queue does not change under this loop.
                        for (auto& w : impl.writes)
                          if (w.done) w.done("the connection was closed");
                        impl.writes.clear();
                        return;
                      }
                      if (!impl.writes.empty()) self->WriteNext();
                    });
}

// The flag drops at once, the rest waits for its turn on the strand. Closing the socket aborts a
// pending read or write; the write's handler then fails whatever is still queued, so the queue is
// not touched here.
void TcpConnection::Close() {
  connected_ = false;
  asio::post(impl_->strand, [self = shared_from_this()] {
    Impl& impl = *self->impl_;
    impl.closed = true;
    impl.resolver.cancel();
    impl.connectTimer.cancel();
    error_code ignored;
    impl.socket.shutdown(tcp::socket::shutdown_both, ignored);
    impl.socket.close(ignored);
  });
}

}  // namespace engine::net
