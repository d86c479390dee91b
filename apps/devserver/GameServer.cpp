// Beast's WebSocket stream is costly to compile: this is the only server file
// that includes it.

#include "apps/devserver/GameServer.h"

#include "apps/devserver/Loopback.h"
#include "apps/devserver/WaitUntil.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

namespace devserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Returns the first value for the key, without percent-decoding. A key that is absent and one
// without a value both give an empty string.
std::string QueryValue(std::string_view target, std::string_view key) {
  size_t q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    size_t eq = part.find('=');
    if (part.substr(0, eq) == key)
      return eq == std::string_view::npos ? std::string() : std::string(part.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// From "a=1; SESSION=tok-bob" this returns "tok-bob". The "-" for a missing cookie still gives
// such a connection a visible entry in the session list.
std::string SessionCookie(std::string_view header) {
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view part = header.substr(0, semi);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.substr(0, 8) == "SESSION=") return std::string(part.substr(8));
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return "-";
}

}  // namespace

class WsSession;

// Sessions point at the server without owning it: they live in the I/O
// context's handlers, which the server's context destroys when it goes.
struct GameServer::Impl {
  // One thread runs this context, as the hint of 1 says. It is declared before the acceptor, which
  // uses it and so must be destroyed first.
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  std::thread thread;
  int port = 0;

  // Guards the three lists below, which the I/O thread fills while other threads read them. It is
  // mutable so that the const getters can lock it.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::string> sessions;
  std::vector<std::string> received;
  // Weak, so the list does not keep finished sessions alive; Push skips the expired entries.
  std::vector<std::weak_ptr<WsSession>> open;

  void Accept();
  // Notifies after the lock is released, so a woken waiter does not block on it at once.
  void Note(std::vector<std::string>& list, std::string value) {
    {
      std::lock_guard lock(mutex);
      list.push_back(std::move(value));
    }
    changed.notify_all();
  }
};

// Each pending operation holds a shared_ptr to the session, which therefore lives until its last
// handler is gone. It must be owned by a shared_ptr before Run is called.
class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(GameServer::Impl* server, tcp::socket socket) : server_(server), ws_(std::move(socket)) {}

  void Run(http::request<http::string_body> request) {
    session_ = SessionCookie(request[http::field::cookie]);
    // Compression is negotiated in the handshake, so it must be set before async_accept. Messages
    // under 10 bytes go out uncompressed.
    websocket::permessage_deflate pmd;
    pmd.server_enable = true;
    pmd.server_max_window_bits = 12;
    pmd.client_max_window_bits = 12;
    pmd.compLevel = 6;
    pmd.msg_size_threshold = 10;
    ws_.set_option(pmd);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // Noted only once the handshake has succeeded, so a caller that sees the entry knows the
      // socket is open.
      self->server_->Note(self->server_->sessions, self->session_);
      self->Read();
    });
  }

  // May be called from any thread: the post moves the work onto the connection's strand, the only
  // place where writes_ is touched, so that queue needs no lock.
  void Send(std::string text) {
    asio::post(ws_.get_executor(),
               [self = shared_from_this(), text = std::move(text)]() mutable { self->Queue(std::move(text)); });
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      std::string text = beast::buffers_to_string(self->buffer_.data());
      // async_read appends to the buffer, so without this the next message would start with the
      // old one.
      self->buffer_.consume(self->buffer_.size());
      // Recorded before the reply is queued, so a client that has its answer can rely on the
      // message being listed.
      self->server_->Note(self->server_->received, text);
      self->Handle(text);
      self->Read();
    });
  }

  // The text before the bar selects a scripted reaction, and other messages are echoed. "push|3"
  // answers "200|0", "200|1" and "200|2".
  void Handle(const std::string& text) {
    if (text == "whoami|") {
      Queue("whoami|" + session_);
    } else if (text.rfind("push|", 0) == 0) {
      int n = std::atoi(text.c_str() + 5);
      for (int i = 0; i < n; ++i) Queue("200|" + std::to_string(i));
    } else if (text.rfind("binary|", 0) == 0) {
      int n = std::atoi(text.c_str() + 7);
      for (int i = 0; i < n; ++i) Queue("bin " + std::to_string(i), true);
    } else if (text.rfind("big|", 0) == 0) {
      auto size = static_cast<size_t>(std::atoll(text.c_str() + 4));
      // The size counts the prefix: "big|10" gives "300|" and six x's, while a size below 4 gives
      // the prefix alone.
      std::string big = "300|";
      big.resize(std::max(size, big.size()), 'x');
      Queue(std::move(big));
    } else if (text.rfind("close|", 0) == 0) {
      // "close|4000 bye" closes with code 4000 and reason "bye"; without a space the reason is
      // empty.
      std::string rest = text.substr(6);
      size_t sp = rest.find(' ');
      auto code = static_cast<uint16_t>(std::atoi(rest.substr(0, sp).c_str()));
      std::string reason = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
      ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                      [self = shared_from_this()](beast::error_code) {});
    } else if (text == "drop|") {
      // Closes the TCP socket without a WebSocket close frame, so the client sees a broken
      // connection. The next read then fails and ends the read loop.
      beast::error_code ignored;
      ws_.next_layer().socket().close(ignored);
    } else {
      Queue(text);
    }
  }

  // Beast allows one message write at a time. Only the first entry starts a write; later ones wait
  // for the completion handler to reach them.
  void Queue(std::string text, bool binary = false) {
    writes_.push_back({std::move(text), binary});
    if (writes_.size() == 1) WriteNext();
  }

  void WriteNext() {
    ws_.text(!writes_.front().binary);
    // The buffer points into the front entry, which must stay queued until the write completes.
    // Appending to a deque does not move it.
    ws_.async_write(asio::buffer(writes_.front().bytes), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->writes_.clear();
        return;
      }
      self->writes_.pop_front();
      if (!self->writes_.empty()) self->WriteNext();
    });
  }

  friend struct GameServer::Impl;
  GameServer::Impl* server_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  struct Write {
    std::string bytes;
    bool binary = false;
  };
  std::deque<Write> writes_;
  std::string session_;
};

// Handles a single request per connection: it is answered and the sending side shut down, or the
// socket passes to a WsSession.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(GameServer::Impl* server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}

  void Run() {
    request_ = {};
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      self->Handle();
    });
  }

 private:
  void Handle() {
    if (websocket::is_upgrade(request_)) {
      // Returning with no operation pending drops the last reference, which closes the connection
      // without an answer.
      if (request_.target() != "/ws") return;
      auto ws = std::make_shared<WsSession>(server_, stream_.release_socket());
      {
        std::lock_guard lock(server_->mutex);
        server_->open.push_back(ws);
      }
      ws->Run(std::move(request_));
      return;
    }
    // Shared because async_write only refers to the response; the handler's copy keeps it alive
    // until the write ends.
    auto response = std::make_shared<http::response<http::string_body>>();
    response->version(request_.version());
    response->keep_alive(false);
    std::string_view target = request_.target();
    if (target.substr(0, 7) == "/login?") {
      std::string user = QueryValue(target, "user");
      response->result(http::status::ok);
      // insert adds a second Set-Cookie header where set would replace the first. With twice=1 and
      // user=bob the client gets "stale-bob" and then "tok-bob", and must keep the later one.
      if (QueryValue(target, "twice") == "1")
        response->insert(http::field::set_cookie, "SESSION=stale-" + user + "; Path=/");
      response->insert(http::field::set_cookie, "SESSION=tok-" + user + "; Path=/");
      response->body() = "ok";
    } else if (target.substr(0, 8) == "/status?") {
      int code = std::atoi(QueryValue(target, "code").c_str());
      response->result(static_cast<unsigned>(code));
      response->body() = "status " + std::to_string(code);
    } else {
      response->result(http::status::not_found);
      response->body() = "not found";
    }
    // Derives Content-Length from the body, so it must follow the last change to it.
    response->prepare_payload();
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code, size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

  GameServer::Impl* server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

// Each connection gets its own strand, which its handlers share. The loop renews itself after each
// connection and ends on the first error.
void GameServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;
    std::make_shared<HttpSession>(this, std::move(socket))->Run();
    Accept();
  });
}

GameServer::GameServer() : impl_(std::make_unique<Impl>()) {}

GameServer::~GameServer() { Stop(); }

void GameServer::Start(int port) {
  impl_->port = ListenOnLoopback(impl_->acceptor, port);
  // The accept must be pending before the thread starts, as run() returns at once when there is no
  // work.
  impl_->Accept();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

void GameServer::Stop() {
  // Makes a repeated call harmless, such as the destructor's after an explicit Stop, and covers a
  // server that was not started.
  if (!impl_->thread.joinable()) return;
  impl_->io.stop();
  impl_->thread.join();
  beast::error_code ignored;
  // Closed only after the join, when the I/O thread can no longer be using the acceptor.
  impl_->acceptor.close(ignored);
}

int GameServer::port() const { return impl_->port; }

std::string GameServer::HttpUrl(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + pathAndQuery;
}

std::string GameServer::Address() const { return "127.0.0.1:" + std::to_string(impl_->port); }

// Send only posts, so no session code runs while the mutex is held and Note cannot block on it in
// this thread.
void GameServer::Push(const std::string& frame) {
  std::lock_guard lock(impl_->mutex);
  for (auto& weak : impl_->open)
    if (auto ws = weak.lock()) ws->Send(frame);
}

std::vector<std::string> GameServer::Sessions() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sessions;
}

std::vector<std::string> GameServer::Received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

// Wake-ups come from Note, so pred should depend on the recorded sessions or messages.
bool GameServer::WaitFor(const std::function<bool()>& pred, double seconds) const {
  return WaitUntil(impl_->mutex, impl_->changed, pred, seconds);
}

}  // namespace devserver
