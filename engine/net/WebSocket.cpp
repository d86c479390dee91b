// The only translation unit of the platform that includes Beast's WebSocket
// stream: it is costly to compile, so the TLS and plain variants live here too.

#include "engine/net/WebSocket.h"

#include "engine/core/PendingWork.h"

#include "engine/core/Log.h"
#include "engine/net/GatherStream.h"
#include "engine/net/IoService.h"
#include "engine/net/MainThreadInbox.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace engine::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Runs a client WebSocket as two halves: the main-thread handle, and a strand-bound session that
// resolves, connects, handshakes, reads and writes. Requests cross to the strand by post; results
// come back as Event values through MainThreadInbox and end in Deliver, which updates the state
// and runs the callback. The halves share the atomics ended, paused and queued_, plus an outbox
// under a mutex. The session holds its owner weakly, while its pending operations hold the
// session, so dropping the handle ends delivery at once and the session unwinds by itself.
struct WebSocket::Event {
  enum class Kind { Open, Message, Error, ReceiveError, Close } kind;
  uint16_t code = 0;
  // Holds the message payload, the error description or the close reason, depending on kind.
  std::string text;
  std::string extensions;
};

namespace {

struct ParsedUrl {
  bool tls = false;
  std::string host;
  std::string port;
  std::string target;  // path and query, at least "/"
};

ParsedUrl ParseUrl(const std::string& url) {
  ParsedUrl out;
  std::string_view rest(url);
  if (rest.substr(0, 5) == "ws://") {
    rest.remove_prefix(5);
  } else if (rest.substr(0, 6) == "wss://") {
    out.tls = true;
    rest.remove_prefix(6);
  } else {
    throw std::invalid_argument("not a WebSocket address: " + url);
  }
  size_t slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (!out.target.empty() && out.target[0] == '?') out.target = "/" + out.target;
  // User information before the last '@' is dropped; it reaches neither the resolver nor the Host
  // header.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // Brackets are tested before the colon search because an IPv6 address contains colons itself.
  // For "[::1]:8080" the closing bracket is at 4, so the host is "::1" and the port starts at 6.
  if (!authority.empty() && authority[0] == '[') {  // [v6]:port
    size_t close = authority.find(']');
    if (close == std::string_view::npos) throw std::invalid_argument("bad host in " + url);
    out.host = std::string(authority.substr(1, close - 1));
    if (close + 1 < authority.size() && authority[close + 1] == ':') out.port = authority.substr(close + 2);
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    out.host = std::string(authority.substr(0, colon));
    out.port = std::string(authority.substr(colon + 1));
  } else {
    out.host = std::string(authority);
  }
  if (out.host.empty()) throw std::invalid_argument("no host in " + url);
  if (out.port.empty()) out.port = out.tls ? "443" : "80";
  return out;
}

// Joins the pairs in their given order: a=1 and b=2 become "a=1; b=2". Without cookies the result
// is empty, and Handshake then leaves the header out.
std::string CookieHeader(const WebSocketOptions& options) {
  std::string header;
  for (const auto& [name, value] : options.cookies) {
    if (!header.empty()) header += "; ";
    header += name + "=" + value;
  }
  return header;
}

}  // namespace

// The I/O side of one connection. Everything it does runs on its strand on the
// I/O thread; the main thread only posts requests to it and reads `ended`.
class WebSocket::Session {
 public:
  // The handle keeps one pointer to this interface, so it need not know whether the TLS or the
  // plain session stands behind it.
  virtual ~Session() = default;
  virtual void Start() = 0;
  virtual void Write(std::string text) = 0;
  virtual void Close(uint16_t code, std::string reason) = 0;
  virtual void Abort() = 0;
  // Set once the connection has ended on the I/O side (any thread reads it).
  std::atomic<bool> ended{false};
  // Reading waits for the main thread (see maxQueuedBytes).
  std::atomic<bool> paused{false};
};

namespace {

// The layers are WebSocket, then TLS when kTls is set, then the gathering stream over TCP.
// Gathering sits below TLS, so what it joins there is already encrypted.
template <bool kTls>
class SessionImpl final : public WebSocket::Session, public std::enable_shared_from_this<SessionImpl<kTls>> {
  using Layer = GatherStream<beast::tcp_stream>;
  using Transport = std::conditional_t<kTls, beast::ssl_stream<Layer>, Layer>;
  using Stream = websocket::stream<Transport>;
  using Event = WebSocket::Event;

 public:
  SessionImpl(std::weak_ptr<WebSocket> owner, WebSocketOptions options, ParsedUrl url)
      : owner_(std::move(owner)),
        options_(std::move(options)),
        url_(std::move(url)),
        strand_(asio::make_strand(IoService::Get().context())),
        resolver_(strand_),
        deadline_(strand_),
        tlsContext_(asio::ssl::context::tls_client),
        ws_(MakeStream()) {}

  void Start() override {
    // Frame-stepped runs hold game time still until the opening has an outcome.
    opening_ = PendingWork::Begin();
    // Cannot move into the constructor: weak_from_this is empty until make_shared has finished
    // building the object.
    gather().SetOwner(this->weak_from_this());
    asio::dispatch(strand_, [self = this->shared_from_this()] { self->Begin(); });
  }
  // Main thread. The messages sent before the I/O thread takes them go over
  // in one hand-off.
  void Write(std::string text) override {
    std::lock_guard lock(outboxLock_);
    outbox_.push_back(std::move(text));
    // More than one entry means a TakeOutbox is already posted and will collect this one too.
    // Three sends before the strand runs cost a single post.
    if (outbox_.size() > 1) return;
    asio::post(strand_, [self = this->shared_from_this()] { self->TakeOutbox(); });
  }
  void Close(uint16_t code, std::string reason) override {
    asio::post(strand_, [self = this->shared_from_this(), code, reason = std::move(reason)]() mutable {
      self->BeginClose(code, std::move(reason));
    });
  }
  void Abort() override {
    asio::post(strand_, [self = this->shared_from_this()] {
      // Set before Shutdown, so the operations it cancels find the session ended and report
      // nothing.
      self->ended = true;
      self->Shutdown();
    });
  }

 private:
  // Called from the constructor's initializer list to build ws_, and reads options_, strand_ and
  // tlsContext_. Those members must stay declared before ws_.
  Stream MakeStream() {
    if constexpr (kTls) {
      tlsContext_.set_default_verify_paths();
      if (!options_.caFile.empty()) tlsContext_.load_verify_file(options_.caFile);
      tlsContext_.set_verify_mode(asio::ssl::verify_peer);
      return Stream(strand_, tlsContext_);
    } else {
      return Stream(strand_);
    }
  }

  void Begin() {
    if (ended) return;
    auto timeout = std::chrono::milliseconds(static_cast<int64_t>(options_.connectTimeoutSeconds * 1000.0));
    deadline_.expires_after(timeout);
    deadline_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      // Cancelling the timer cannot recall a handler that has already been queued without an
      // error, hence the checks of opened_ and ended besides ec.
      if (ec || self->opened_ || self->ended) return;
      // Set before anything is cancelled: the interrupted step then fails through Failed, which
      // reports the timeout instead of the cancellation's own text.
      self->timedOut_ = true;
      self->resolver_.cancel();
      beast::get_lowest_layer(self->ws_).cancel();
      beast::get_lowest_layer(self->ws_).socket().close(ec);
    });
    resolver_.async_resolve(url_.host, url_.port,
                            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                              self->OnResolve(ec, std::move(r));
                            });
  }

  // True tells the caller to stop. The first failure ends the session and reports it; later ones,
  // such as the operations cancelled by Shutdown, are swallowed because ended is set. A refused
  // connection reads "connect: " followed by the system's text.
  bool Failed(beast::error_code ec, const char* step) {
    if (!ec) return false;
    if (ended) return true;
    std::string what = timedOut_ ? std::string("connect timed out") : std::string(step) + ": " + ec.message();
    End(Event{Event::Kind::Error, 0, what, {}});
    return true;
  }

  void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (Failed(ec, "resolve")) return;
    beast::get_lowest_layer(ws_).async_connect(
        results,
        [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
  }

  void OnConnect(beast::error_code ec) {
    if (Failed(ec, "connect")) return;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
    if constexpr (kTls) {
      auto& tls = ws_.next_layer();
      // Names the wanted host in the TLS greeting, so a server with several certificates can pick
      // the right one. It has to be set before the handshake starts.
      if (!SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str())) {
        Failed(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()), "tls");
        return;
      }
      // Chain verification alone would accept a valid certificate issued for another host; this
      // also matches the name against the URL's host.
      tls.set_verify_callback(asio::ssl::host_name_verification(url_.host));
      tls.async_handshake(asio::ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code ec) {
        if (self->Failed(ec, "tls handshake")) return;
        self->Handshake();
      });
    } else {
      Handshake();
    }
  }

  // The deflate offer and the extra headers must be set on the stream before async_handshake,
  // which builds the request from them.
  void Handshake() {
    const auto& d = options_.deflate;
    if (d.enabled) {
      websocket::permessage_deflate pmd;
      pmd.client_enable = true;
      pmd.compLevel = d.level;
      pmd.client_no_context_takeover = !d.clientContextTakeover;
      pmd.server_no_context_takeover = !d.serverContextTakeover;
      pmd.client_max_window_bits = d.clientMaxWindowBits;
      pmd.server_max_window_bits = d.serverMaxWindowBits;
      pmd.msg_size_threshold = d.threshold;
      ws_.set_option(pmd);
    }
    ws_.set_option(websocket::stream_base::decorator([cookie = CookieHeader(options_), origin = options_.origin,
                                                      proto = options_.subProtocol](websocket::request_type& req) {
      req.set(http::field::user_agent, "client417");
      if (!cookie.empty()) req.set(http::field::cookie, cookie);
      if (!origin.empty()) req.set(http::field::origin, origin);
      if (!proto.empty()) req.set(http::field::sec_websocket_protocol, proto);
    }));
    std::string host = url_.host;
    // The default port is left out of the Host header: plain port 80 sends "h", plain port 8080
    // sends "h:8080".
    if (!(url_.port == (kTls ? "443" : "80"))) host += ":" + url_.port;
    ws_.async_handshake(response_, host, url_.target,
                        [self = this->shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
  }

  void OnHandshake(beast::error_code ec) {
    if (Failed(ec, "handshake")) return;
    opened_ = true;
    deadline_.cancel();
    // The WebSocket layer times its own closing handshake from here on.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::milliseconds(static_cast<int64_t>(options_.connectTimeoutSeconds * 1000));
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.text(true);
    ws_.read_message_max(options_.maxMessageBytes);
    // Posted before the first read starts, so onOpen comes ahead of every message.
    Post(Event{Event::Kind::Open, 0, {}, std::string(response_[http::field::sec_websocket_extensions])});
    Read();
    // TakeOutbox starts no write until opened_ is set, so anything it queued earlier is started
    // here.
    if (!writes_.empty()) WriteNext();
  }

  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  // Completes one read and starts the next, so a single read is pending at a time. A completed
  // closing handshake and an oversized message have their own endings; other errors go through
  // Failed.
  void OnRead(beast::error_code ec) {
    if (ec == websocket::error::closed) {
      EndClosed();
      return;
    }
    if (ec == websocket::error::message_too_big && !ended) {
      End(Event{Event::Kind::ReceiveError,
                0,
                "message larger than " + std::to_string(options_.maxMessageBytes) + " bytes",
                {}});
      return;
    }
    if (Failed(ec, "read")) return;
    if (ws_.got_text()) {
      Post(Event{Event::Kind::Message, 0, beast::buffers_to_string(buffer_.data()), {}});
    } else if (!binaryWarned_) {
      binaryWarned_ = true;
      Log::Warning("WebSocket " + options_.url + ": binary messages are not read; dropping them");
    }
    // Also runs for a dropped binary message; otherwise its bytes would stay in front of the next
    // message.
    buffer_.consume(buffer_.size());
    if (queued_ > options_.maxQueuedBytes) {
      // Returning while paused leaves no read pending, so Delivered must restart it. Had the last
      // delivery run before the flag was set, it would have seen paused false and nobody would
      // resume; the second test catches that case.
      paused = true;
      // The main thread may have taken everything between the test and the flag.
      if (queued_ > options_.maxQueuedBytes) return;
      paused = false;
    }
    Read();
  }

  // Main thread: a message of `charge` bytes was delivered.
  void Delivered(size_t charge) {
    queued_ -= charge;
    if (!paused) return;
    asio::post(strand_, [self = this->shared_from_this()] {
      // Tested again on the strand: several deliveries may have posted this, or OnRead may have
      // resumed by itself. Only the first to find paused set starts a read, which prevents two at
      // once.
      if (!self->paused || self->ended || self->queued_ > self->options_.maxQueuedBytes) return;
      self->paused = false;
      self->Read();
    });
  }

  GatherStream<beast::tcp_stream>& gather() {
    if constexpr (kTls)
      return ws_.next_layer().next_layer();
    else
      return ws_.next_layer();
  }

  void TakeOutbox() {
    {
      std::lock_guard lock(outboxLock_);
      // taken_ is empty here, so the swap empties the outbox, and the two vectors keep trading
      // their capacity instead of allocating anew.
      taken_.swap(outbox_);
    }
    // Sampled before appending. If messages were already queued, a write is in flight and its
    // completion carries on with the new ones; starting another would overlap two writes on the
    // stream.
    bool idle = writes_.empty();
    if (!ended && !closing_)
      for (std::string& text : taken_) writes_.push_back(std::move(text));
    taken_.clear();
    if (opened_ && idle && !writes_.empty()) WriteNext();
  }

  // Messages queued behind this one are framed into one buffer and sent in
  // one write once the queue is empty.
  void WriteNext() {
    // With three messages queued, the first and second calls cork, the third finds one left and
    // does not, and its completion uncorks, releasing all three together.
    if (writes_.size() > 1) gather().Cork();
    ws_.async_write(asio::buffer(writes_.front()), [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (self->Failed(ec, "write")) return;
      self->writes_.pop_front();
      if (!self->writes_.empty()) {
        self->WriteNext();
        return;
      }
      // Must come before SendClose, so the held messages leave ahead of the close frame.
      self->gather().Uncork();
      if (auto close = std::exchange(self->closeAfterWrites_, std::nullopt))
        self->SendClose(close->first, close->second);
    });
  }

  // Write and Close post to the same strand, so messages sent before the close are already in
  // writes_ when this runs. From here on closing_ makes TakeOutbox discard what it takes.
  void BeginClose(uint16_t code, std::string reason) {
    if (ended || closing_) return;
    closing_ = true;
    if (!opened_) {
      // Still opening: there is no handshake to close; end it here.
      End(Event{Event::Kind::Error, 0, "closed before the connection opened", {}});
      return;
    }
    // Every message sent before the close goes out before it: the write chain
    // sends the close once it has drained.
    if (!writes_.empty()) {
      closeAfterWrites_.emplace(code, std::move(reason));
      return;
    }
    SendClose(code, reason);
  }

  void SendClose(uint16_t code, const std::string& reason) {
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                    [self = this->shared_from_this()](beast::error_code ec) {
                      // The pending read may see the end of the handshake first and report it;
                      // EndClosed then finds ended set, so the close is delivered once.
                      if (ec == websocket::error::closed || !ec) {
                        self->EndClosed();
                        return;
                      }
                      self->Failed(ec, "close");
                    });
  }

  // The closing handshake completed: the code and reason the server sent.
  void EndClosed() {
    if (ended) return;
    const websocket::close_reason& r = ws_.reason();
    End(Event{Event::Kind::Close, static_cast<uint16_t>(r.code), std::string(r.reason.c_str()), {}});
  }

  void End(Event last) {
    // Set before posting, so Send answers Disposed even while the final events still wait for the
    // main thread.
    ended = true;
    if (last.kind == Event::Kind::Error || last.kind == Event::Kind::ReceiveError) {
      // Copied because last is moved into the first event, and the close event that follows
      // carries the same text.
      std::string what = last.text;
      uint16_t code = last.kind == Event::Kind::Error ? 1006 : 1009;
      Post(std::move(last));
      Post(Event{Event::Kind::Close, code, std::move(what), {}});
    } else {
      Post(std::move(last));
    }
    Shutdown();
  }

  // Closing the socket completes the outstanding operations with an error, and their handlers then
  // release their hold on the session.
  void Shutdown() {
    beast::error_code ignored;
    deadline_.cancel();
    resolver_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
    writes_.clear();
  }

  void Post(Event event) {
    MainThreadInbox* inbox = MainThreadInbox::Get();
    if (!inbox) return;
    // A message is charged at its size plus what its queue entry costs.
    size_t charge = event.kind == Event::Kind::Message ? event.text.size() + 64 : 0;
    queued_ += charge;
    std::weak_ptr<SessionImpl> session = this->shared_from_this();
    // Both pointers are weak, so a waiting event keeps neither side alive. The charge is returned
    // even when the handle has gone but the session remains.
    inbox->Post([owner = owner_, session, charge, event = std::move(event)]() mutable {
      if (auto socket = owner.lock()) socket->Deliver(event);
      if (auto self = session.lock(); self && charge) self->Delivered(charge);
    });
    // The first event (open, or the failure) is the opening's outcome.
    opening_.Release();
  }

  friend class engine::net::WebSocket;

  std::weak_ptr<WebSocket> owner_;
  PendingWork::Token opening_;
  WebSocketOptions options_;
  ParsedUrl url_;
  asio::strand<asio::io_context::executor_type> strand_;
  tcp::resolver resolver_;
  asio::steady_timer deadline_;
  asio::ssl::context tlsContext_;
  Stream ws_;
  // A member because the handshake fills it asynchronously; OnHandshake reads the negotiated
  // extensions from it.
  websocket::response_type response_;
  beast::flat_buffer buffer_;
  // Used on the strand only. The front is the message being written, and appending to a deque does
  // not move it.
  std::deque<std::string> writes_;
  // Guards outbox_ alone; taken_ and the plain flags below are touched only on the strand.
  std::mutex outboxLock_;
  std::vector<std::string> outbox_;  // sent by the main thread, not yet taken
  std::vector<std::string> taken_;
  std::optional<std::pair<uint16_t, std::string>> closeAfterWrites_;  // asked for while writes were queued
  bool opened_ = false;
  bool closing_ = false;
  bool timedOut_ = false;
  bool binaryWarned_ = false;
  std::atomic<size_t> queued_{0};  // bytes posted to the main thread, not yet delivered
};

}  // namespace

std::shared_ptr<WebSocket> WebSocket::Create(WebSocketOptions options) {
  // The result is discarded: parsing here makes a bad address throw at the call that supplied it,
  // and Connect parses again.
  ParseUrl(options.url);  // throws for a bad address
  return std::make_shared<WebSocket>(Passkey{}, std::move(options));
}

WebSocket::WebSocket(Passkey, WebSocketOptions options) : options_(std::move(options)) {
  if (MainThreadInbox* inbox = MainThreadInbox::Get()) inbox->Hook();
}

WebSocket::~WebSocket() {
  // Events already in the inbox find their weak owner expired and are skipped, so no callback runs
  // after this.
  if (session_ && !session_->ended) session_->Abort();
}

void WebSocket::Connect() {
  if (state_ != WebSocketState::Idle) return;
  ParsedUrl url = ParseUrl(options_.url);
  if (url.tls)
    session_ = std::make_shared<SessionImpl<true>>(weak_from_this(), options_, std::move(url));
  else
    session_ = std::make_shared<SessionImpl<false>>(weak_from_this(), options_, std::move(url));
  // Set before Start, and it makes a second Connect return early; a closed connection cannot be
  // reopened through the same handle.
  state_ = WebSocketState::Connecting;
  session_->Start();
}

// Tests the stream first, because state_ can still say Open while the end waits in the inbox. An
// empty result means the text was queued, not that it was sent.
WebSocketFailure WebSocket::Send(std::string text) {
  if (streamEnded()) return {WebSocketFailure::Kind::Disposed, "the connection's stream has ended"};
  if (state_ != WebSocketState::Open) return {WebSocketFailure::Kind::Failed, "the connection is not open"};
  session_->Write(std::move(text));
  return {};
}

// Before Connect there is no session, which gives Failed. While connecting it is accepted, and the
// session then ends with an error and close 1006. A repeated call reports success, and the first
// code and reason stand.
WebSocketFailure WebSocket::Close(uint16_t code, std::string reason) {
  if (!session_ || state_ == WebSocketState::Closed)
    return {WebSocketFailure::Kind::Failed, "the connection is not open"};
  if (session_->ended) return {WebSocketFailure::Kind::Disposed, "the connection's stream has ended"};
  if (state_ == WebSocketState::Closing) return {};
  state_ = WebSocketState::Closing;
  session_->Close(code, std::move(reason));
  return {};
}

bool WebSocket::readingPaused() const { return session_ && session_->paused; }

bool WebSocket::streamEnded() const { return session_ && session_->ended; }

void WebSocket::Deliver(Event& event) {
  // Holds itself while a callback drops the last outside handle.
  std::shared_ptr<WebSocket> self = shared_from_this();
  switch (event.kind) {
    case Event::Kind::Open:
      // If Close was called before this event arrived, the state stays Closing, though onOpen
      // still runs.
      if (state_ == WebSocketState::Connecting) state_ = WebSocketState::Open;
      extensions_ = std::move(event.extensions);
      if (onOpen) onOpen();
      break;
    case Event::Kind::Message:
      if (onMessage) onMessage(event.text);
      break;
    case Event::Kind::Error:
      // The state changes before the callback, so a handler that asks isOpen gets false. The Close
      // event posted right behind this one then runs onClose.
      state_ = WebSocketState::Closed;
      if (onError) onError(event.text);
      break;
    case Event::Kind::ReceiveError:
      state_ = WebSocketState::Closed;
      if (onReceiveError) onReceiveError(event.text);
      break;
    case Event::Kind::Close:
      state_ = WebSocketState::Closed;
      if (onClose) onClose(event.code, event.text);
      break;
  }
}

}  // namespace engine::net
