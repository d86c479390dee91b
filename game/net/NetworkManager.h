#pragma once
// The network connections and their event queue (registered as "NetworkManager").
//
// Both connections report (code, payload) events into one locked queue; once
// per frame (Update) every queued event goes, oldest first, through the facade
// as "DispatchMessage", whose command calls Network.OnSocket. AddEvent and the
// queue's readers are the only members callable from any thread; everything
// else is main-thread only.

#include "engine/core/TypeName.h"
#include "engine/script/ScriptValue.h"
#include "game/framework/AppFacade.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"
#include "game/framework/Message.h"

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class WebRequest;
}
namespace engine::script {
class ScriptFunction;
}
class WebSockClient;
class SocketClient;

namespace LuaFramework {

class NetworkManager : public View {
  ENGINE_TYPE(NetworkManager)

 public:
  NetworkManager();
  ~NetworkManager() override;

  // Session token presented as the "SESSION" cookie by the game connection.
  static std::string SessionId;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void OnInit();
  void Unload();
  std::optional<std::vector<engine::script::ScriptValue>> CallMethod(std::string_view func,
                                                                     std::span<const engine::script::ScriptValue> args);

  // Any thread.
  static void AddEvent(std::string code, std::optional<std::string> payload);
  // Takes the oldest queued event, if any. Any thread.
  static std::optional<SocketEvent> TakeEvent();
  static size_t PendingEvents();

  // The build's scheme (GameScheme: "ws://", or "wss://") before a bare
  // address and "/ws" after it, then opens the game connection.
  void SendConnect(std::string url);
  void CloseConnect();
  bool IsConnected() const;
  void ConnectMine(const std::string& host, int port);
  void CloseMine();
  void SendMessage(const std::string& cmd, const std::string& buffer);
  void SendMineMessage(int32_t cmd, const std::string& buffer);
  // One GET of url + "&v=" + a random number; func(status, text) once when it ends.
  void HttpRead(const std::string& url, std::shared_ptr<engine::script::ScriptFunction> func);

  // HTTP reads whose request has not finished yet.
  size_t HttpReadsInFlight() const;

  WebSockClient* socket() { return socket_.get(); }
  SocketClient* minesock() { return minesock_.get(); }

  // The address SendConnect opens for url. A "ws://" url takes the build's
  // scheme; a "wss://" one stays over TLS.
  static std::string GameAddress(std::string url);

 private:
  struct HttpCall;
  void OnHttpDone(HttpCall& call);
  void DispatchEvents();

  std::unique_ptr<WebSockClient> socket_;
  std::shared_ptr<SocketClient> minesock_;
  std::vector<std::unique_ptr<HttpCall>> http_;
  bool httpFinished_ = false;
  // The events taken from the queue and not dispatched yet, the message that
  // carries each in turn and its route through the facade.
  std::vector<SocketEvent> batch_;
  size_t next_ = 0;
  bool dispatching_ = false;
  std::optional<Message> message_;
  AppFacade::Route route_;

  // Oldest first from sTaken on; the slots before it are taken.
  static std::mutex eventsLock_;
  static std::vector<SocketEvent> sEvents;
  static size_t sTaken;
};

inline NetworkManager* Base::NetManager() { return Cached(net_, ManagerName::Network); }

}  // namespace LuaFramework
