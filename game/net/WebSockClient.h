#pragma once
// WebSockClient: the game connection. One WebSocket to the game server; every
// connection event and every received "code|payload" text frame becomes an
// event in the network manager's queue. Main thread only: the WebSocket layer
// delivers its callbacks during the frame.
//
// `client` is the connection in use (cleared by Close); `callbackSource` the one
// whose close and error callbacks are still honoured (cleared once a loss was
// reported), so the server's answer to a requested close still arrives, and
// late callbacks of a replaced connection are ignored.

#include "game/framework/Protocol.h"

#include <memory>
#include <string>

namespace engine::net {
class WebSocket;
}

class WebSockClient {
 public:
  using Socket = std::shared_ptr<engine::net::WebSocket>;

  WebSockClient() = default;
  ~WebSockClient();
  WebSockClient(const WebSockClient&) = delete;
  WebSockClient& operator=(const WebSockClient&) = delete;

  void OnRegister();
  void OnDeregister();
  // Opens a new connection to url presenting session as the "SESSION" cookie.
  // 0 when the attempt was started, -1 when starting it failed (logged).
  int ConnectServer(const std::string& url, const std::string& session);
  bool Connected() const;
  void Close();
  // Sends "cmd|buffer" when open; otherwise logs "no send...".
  void Send(const std::string& cmd, const std::string& buffer);

  const Socket& client() const { return client_; }
  const Socket& callbackSource() const { return callbackSource_; }

 private:
  void OnOpened(engine::net::WebSocket* socket);
  void OnClosed(engine::net::WebSocket* socket, uint16_t code, const std::string& message);
  void OnError(engine::net::WebSocket* socket, const std::string& description);
  void OnText(engine::net::WebSocket* socket, const std::string& text);
  // A message the connection refused to read (larger than its bound).
  void OnReceiveError(engine::net::WebSocket* socket, const std::string& description);
  void ReportLoss(LuaFramework::DisType kind, const std::string& message);

  Socket client_;
  Socket callbackSource_;
};
