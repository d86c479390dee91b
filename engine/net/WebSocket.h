#pragma once
// WebSocket: a client connection ("ws://" or "wss://") whose events reach the
// main thread during the frame (EarlyUpdate), never blocking it.
//
//   auto ws = WebSocket::Create(options);   // main thread
//   ws->onMessage = [](const std::string& text) { ... };
//   ws->Connect();
//   ...
//   ws->Send("1001|hello");
//   ws->Close();                             // onClose follows once the server answers
//
// Events, in the order the connection produced them: onOpen once the handshake
// succeeded; onMessage for every text message; at the end exactly one of
// onClose(code, reason) for a closing handshake (either side began it), or
// onError(description) followed by onClose(1006, description) for anything
// else (refused, timed out, dropped, a failed certificate check), or
// onReceiveError(description) followed by onClose(1009, description) for a
// message larger than options.maxMessageBytes. Binary messages are dropped
// (one warning per connection). Nothing is
// delivered once the last shared handle is gone; dropping it aborts the
// connection without a handshake.
//
// "wss://" verifies the server's certificate chain against the system's trust
// store (plus options.caFile when set) and the certificate's host name.
// Main thread only, except where noted.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

struct WebSocketOptions {
  std::string url;          // ws://host[:port]/path or wss://...
  std::string origin;       // empty: no Origin header
  std::string subProtocol;  // empty: none requested
  struct Deflate {
    bool enabled = false;
    int level = 6;
    bool clientContextTakeover = true;
    bool serverContextTakeover = true;
    int clientMaxWindowBits = 15;  // 9..15
    int serverMaxWindowBits = 15;
    // Messages shorter than this many bytes go out uncompressed.
    size_t threshold = 0;
  } deflate;
  std::vector<std::pair<std::string, std::string>> cookies;  // sent in the handshake request
  // Limit for resolving, connecting, the TLS and the WebSocket handshakes, and
  // later for the closing handshake.
  double connectTimeoutSeconds = 5.0;
  std::string caFile;  // PEM file of extra trust anchors for wss://; empty: system store only
  // A longer message (after inflation) ends the connection: onReceiveError,
  // then onClose(1009, ...).
  size_t maxMessageBytes = 16 * 1024 * 1024;
  // Reading stops while the messages not yet delivered to the main thread hold
  // more than this many bytes, and resumes once they are delivered.
  size_t maxQueuedBytes = 32 * 1024 * 1024;
};

enum class WebSocketState { Idle, Connecting, Open, Closing, Closed };

// Why Send or Close could not be done.
struct WebSocketFailure {
  enum class Kind { None, Disposed, Failed };
  Kind kind = Kind::None;
  std::string message;
  explicit operator bool() const { return kind != Kind::None; }
};

class WebSocket : public std::enable_shared_from_this<WebSocket> {
 public:
  // Throws std::invalid_argument for an address that is not ws:// or wss://.
  static std::shared_ptr<WebSocket> Create(WebSocketOptions options);
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  std::function<void()> onOpen;
  std::function<void(uint16_t code, const std::string& reason)> onClose;
  std::function<void(const std::string& description)> onError;
  std::function<void(const std::string& text)> onMessage;
  std::function<void(const std::string& description)> onReceiveError;

  // Begins connecting; later calls do nothing.
  void Connect();
  // Queues one text message. Disposed when the connection has already ended
  // (its end may not have been delivered yet); Failed when it is not open.
  WebSocketFailure Send(std::string text);
  // Begins the closing handshake once every message sent before it has gone
  // out. Disposed when the connection has already ended.
  WebSocketFailure Close(uint16_t code = 1000, std::string reason = {});

  WebSocketState state() const { return state_; }
  bool isOpen() const { return state_ == WebSocketState::Open; }
  const std::string& url() const { return options_.url; }
  const WebSocketOptions& options() const { return options_; }
  // The server's Sec-WebSocket-Extensions answer, once open.
  const std::string& negotiatedExtensions() const { return extensions_; }
  // True while reading waits for the main thread to take what was read. Any thread.
  bool readingPaused() const;
  // True once the connection has ended on the I/O side, before its end is
  // delivered (Send then answers Disposed). Any thread.
  bool streamEnded() const;

  class Session;  // the I/O side; internal
  struct Event;
  // Internal: runs one event's callback on the main thread.
  void Deliver(Event& event);

 private:
  struct Passkey {};

 public:
  WebSocket(Passkey, WebSocketOptions options);

 private:
  WebSocketOptions options_;
  WebSocketState state_ = WebSocketState::Idle;
  std::string extensions_;
  std::shared_ptr<Session> session_;
};

}  // namespace engine::net
