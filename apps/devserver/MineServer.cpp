#include "apps/devserver/MineServer.h"

#include "apps/devserver/Loopback.h"
#include "apps/devserver/WaitUntil.h"
#include "engine/net/Gzip.h"
#include "game/net/AC4.h"
#include "game/net/SocketClient.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <deque>
#include <thread>

namespace devserver {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

class MineConnection;

struct MineServer::Impl {
  explicit Impl(Options o) : options(std::move(o)) {}
  Options options;
  // Declared before the acceptor and the clients, whose sockets depend on it, so it is built first
  // and destroyed after them.
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::pair<int32_t, std::string>> received;
  std::vector<std::shared_ptr<MineConnection>> clients;
  // Counts accepts over the server's life; a client that disconnects does not lower it.
  int accepted = 0;

  void Accept();
  void Changed() { changed.notify_all(); }
};

class MineConnection : public std::enable_shared_from_this<MineConnection> {
 public:
  // Each connection gets its own cipher objects because the keystream advances with every byte; a
  // null cipher means that direction is plain.
  MineConnection(MineServer::Impl* server, tcp::socket socket) : server_(server), socket_(std::move(socket)) {
    if (!server->options.inboundKey.empty()) {
      in_ = std::make_unique<AC4>();
      in_->SetParameter(server->options.inboundKey.data(), server->options.inboundKey.size());
    }
    if (!server->options.outboundKey.empty()) {
      out_ = std::make_unique<AC4>();
      out_->SetParameter(server->options.outboundKey.data(), server->options.outboundKey.size());
    }
  }

  void Read() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](error_code ec, size_t n) {
      if (ec) return;
      // Deciphers each byte once, in arrival order and before framing, so a frame split across
      // reads still decodes.
      if (self->in_) self->in_->Update(self->chunk_.data(), n);
      self->pending_.insert(self->pending_.end(), self->chunk_.begin(), self->chunk_.begin() + n);
      self->TakeFrames();
      self->Read();
    });
  }

  // On the server's thread.
  void Write(std::vector<uint8_t> bytes) {
    if (out_) out_->Update(bytes.data(), bytes.size());
    writes_.push_back(std::move(bytes));
    if (writes_.size() == 1) WriteNext();
  }
  // After what was already queued for this client has gone out.
  void Close() {
    if (!writes_.empty()) {
      closeAfterWrites_ = true;
      return;
    }
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

 private:
  static int32_t Int(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  void TakeFrames() {
    size_t pos = 0;
    while (pending_.size() - pos >= 8) {
      int32_t code = Int(pending_.data() + pos);
      int32_t length = Int(pending_.data() + pos + 4);
      if (length < 0 || pending_.size() - pos - 8 < static_cast<size_t>(length)) break;
      std::string text = engine::net::Gzip::Decompress(pending_.data() + pos + 8, length, 64u << 20);
      pos += 8 + static_cast<size_t>(length);
      {
        std::lock_guard lock(server_->mutex);
        server_->received.emplace_back(code, text);
      }
      server_->Changed();
      if (server_->options.echo) Write(SocketClient::BuildFrame(code, text));
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pos));
  }
  void WriteNext() {
    asio::async_write(socket_, asio::buffer(writes_.front()), [self = shared_from_this()](error_code ec, size_t) {
      if (ec) {
        self->writes_.clear();
        return;
      }
      self->writes_.pop_front();
      if (!self->writes_.empty())
        self->WriteNext();
      else if (self->closeAfterWrites_)
        self->Close();
    });
  }

  MineServer::Impl* server_;
  tcp::socket socket_;
  std::array<uint8_t, 65536> chunk_{};
  std::vector<uint8_t> pending_;
  std::deque<std::vector<uint8_t>> writes_;
  std::unique_ptr<AC4> in_, out_;
  bool closeAfterWrites_ = false;
};

void MineServer::Impl::Accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec) return;
    socket.set_option(tcp::no_delay(true), ec);
    auto client = std::make_shared<MineConnection>(this, std::move(socket));
    {
      std::lock_guard lock(mutex);
      clients.push_back(client);
      ++accepted;
    }
    Changed();
    if (options.read) client->Read();
    Accept();
  });
}

MineServer::MineServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

MineServer::~MineServer() { Stop(); }

void MineServer::Start(int port) {
  impl_->port = ListenOnLoopback(impl_->acceptor, port);
  // Queued before the thread starts, because run() returns at once when the context has no work.
  impl_->Accept();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

void MineServer::Stop() {
  if (!impl_->thread.joinable()) return;
  asio::post(impl_->io, [impl = impl_.get()] {
    for (auto& c : impl->clients) c->Close();
    error_code ignored;
    impl->acceptor.close(ignored);
  });
  impl_->io.stop();
  impl_->thread.join();
  impl_->clients.clear();
}

int MineServer::port() const { return impl_->port; }

void MineServer::Send(int32_t code, const std::string& text) { SendRaw(SocketClient::BuildFrame(code, text)); }

void MineServer::SendRaw(std::vector<uint8_t> bytes) {
  asio::post(impl_->io, [impl = impl_.get(), bytes = std::move(bytes)] {
    // Each Write gets its own copy, as enciphering changes the bytes in place with that client's
    // keystream.
    for (auto& c : impl->clients) c->Write(bytes);
  });
}

void MineServer::CloseClients() {
  asio::post(impl_->io, [impl = impl_.get()] {
    for (auto& c : impl->clients) c->Close();
  });
}

std::vector<std::pair<int32_t, std::string>> MineServer::Received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

int MineServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

bool MineServer::WaitFor(const std::function<bool()>& pred, double seconds) const {
  return WaitUntil(impl_->mutex, impl_->changed, pred, seconds);
}

}  // namespace devserver
