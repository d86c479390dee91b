#include "game/net/WebSockClient.h"

#include "engine/core/Log.h"
#include "engine/net/WebSocket.h"
#include "game/net/NetworkManager.h"

#include <fmt/format.h>

#include <exception>

using engine::Log;
using engine::net::WebSocket;
using engine::net::WebSocketFailure;
using LuaFramework::DisType;
using LuaFramework::NetworkManager;
using LuaFramework::Protocol;

namespace {
// The connection request of the game connection.
engine::net::WebSocketOptions GameRequest(const std::string& url, const std::string& session) {
  engine::net::WebSocketOptions o;
  o.url = url;
  o.deflate.enabled = true;
  o.deflate.level = 6;
  // Context takeover keeps the compression window from one message to the next, so short, similar
  // messages compress better, at the cost of memory held per connection. A window of 12 bits
  // reaches back 2^12 = 4096 bytes.
  o.deflate.clientContextTakeover = true;
  o.deflate.serverContextTakeover = true;
  o.deflate.clientMaxWindowBits = 12;
  o.deflate.serverMaxWindowBits = 12;
  o.deflate.threshold = 10;
  o.cookies.emplace_back("SESSION", session);
  o.connectTimeoutSeconds = 5.0;
  return o;
}
}  // namespace

WebSockClient::~WebSockClient() = default;

void WebSockClient::OnRegister() {
  client_.reset();
  callbackSource_.reset();
}

void WebSockClient::OnDeregister() { Close(); }

int WebSockClient::ConnectServer(const std::string& url, const std::string& session) {
  try {
    if (Connected()) {
      Close();
      Log::Error("当前链接未关闭，进行链接前关闭以前的链接，请重试");
    }
    Socket socket = WebSocket::Create(GameRequest(url, session));
    client_ = socket;
    callbackSource_ = socket;
    WebSocket* s = socket.get();
    socket->onOpen = [this, s] { OnOpened(s); };
    socket->onClose = [this, s](uint16_t code, const std::string& message) { OnClosed(s, code, message); };
    socket->onError = [this, s](const std::string& description) { OnError(s, description); };
    socket->onMessage = [this, s](const std::string& text) { OnText(s, text); };
    socket->onReceiveError = [this, s](const std::string& description) { OnReceiveError(s, description); };
    socket->Connect();
    return 0;
  } catch (const std::exception& e) {
    Log::Error(fmt::format("建立链接失败:{0}", e.what()));
    return -1;
  }
}

bool WebSockClient::Connected() const { return client_ && client_->isOpen(); }

void WebSockClient::Close() {
  if (Connected()) {
    Log::Info("WebClient Close()");
    WebSocketFailure failure = client_->Close();
    if (failure.kind == WebSocketFailure::Kind::Disposed)
      Log::Warning(
          fmt::format("WebClient close ignored because socket stream was already disposed: {0}", failure.message));
    else if (failure)
      Log::Warning(fmt::format("WebClient close ignored: {0}", failure.message));
  } else {
    Log::Info("WebClient already Closed.");
  }
  client_.reset();
}

void WebSockClient::Send(const std::string& cmd, const std::string& buffer) {
  if (!Connected()) {
    Log::Info("no send...");
    return;
  }
  // Send("7", "a|b") writes "7|a|b". The first bar ends the code, so cmd must not contain one,
  // while buffer may.
  WebSocketFailure failure = client_->Send(fmt::format("{0}|{1}", cmd, buffer));
  if (failure.kind == WebSocketFailure::Kind::Disposed) {
    Log::Warning(
        fmt::format("WebClient send ignored because socket stream was already disposed: {0}", failure.message));
    ReportLoss(DisType::Disconnect, failure.message);
  } else if (failure) {
    Log::Warning(fmt::format("WebClient send failed: {0}", failure.message));
    ReportLoss(DisType::Exception, failure.message);
  }
}

void WebSockClient::OnOpened(WebSocket* socket) {
  if (socket != client_.get()) return;
  Log::Info(fmt::format("ooooo 成功建立到{0}的链接.", socket->url()));
  NetworkManager::AddEvent(Protocol::Connect, std::nullopt);
}

void WebSockClient::OnClosed(WebSocket* socket, uint16_t code, const std::string& message) {
  // Tested against callbackSource_ because Close has already cleared client_ when the answer to a
  // requested close arrives. That answer is therefore reported as a Disconnect too.
  if (socket != callbackSource_.get()) return;
  Log::Error(fmt::format("ooooo 链接关闭, 错误码({0}), 错误信息[{1}]", code, message));
  ReportLoss(DisType::Disconnect, message);
}

void WebSockClient::OnError(WebSocket* socket, const std::string& description) {
  if (socket != callbackSource_.get()) return;
  Log::Error(fmt::format("ooooo websocket错误: {0}", description));
  ReportLoss(DisType::Disconnect, description);
}

void WebSockClient::OnText(WebSocket* socket, const std::string& text) {
  if (socket != client_.get()) return;
  try {
    // Splits at the first bar: "7|a|b" gives "7" and "a|b", and "7|" gives an empty payload. Text
    // without a bar is dropped silently.
    size_t bar = text.find('|');
    if (bar == std::string::npos) return;
    NetworkManager::AddEvent(text.substr(0, bar), text.substr(bar + 1));
  } catch (const std::exception& e) {
    Log::Error(fmt::format("----- websocket消息错误:{0}", e.what()));
    ReportLoss(DisType::Exception, e.what());
  }
}

void WebSockClient::OnReceiveError(WebSocket* socket, const std::string& description) {
  if (socket != callbackSource_.get()) return;
  Log::Error(fmt::format("----- websocket消息错误:{0}", description));
  ReportLoss(DisType::Exception, description);
}

void WebSockClient::ReportLoss(DisType kind, const std::string& message) {
  // Cleared before Close, so that a close or error callback following from it no longer matches
  // and the loss is queued once.
  callbackSource_.reset();
  Log::Error("----- notifyClosed.");
  Close();
  NetworkManager::AddEvent(kind == DisType::Disconnect ? Protocol::Disconnect : Protocol::Exception, message);
}
