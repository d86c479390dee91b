#include "game/net/NetworkManager.h"

#include "engine/core/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptFunction.h"
#include "engine/web/WebRequest.h"
#include "game/framework/AppFacade.h"
#include "game/framework/BuildSettings.h"
#include "game/framework/NotiConst.h"
#include "game/net/SocketClient.h"
#include "game/net/WebSockClient.h"
#include "game/scripting/Util.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

namespace LuaFramework {

using engine::Log;

std::string NetworkManager::SessionId;
std::mutex NetworkManager::eventsLock_;
std::vector<SocketEvent> NetworkManager::sEvents;
size_t NetworkManager::sTaken = 0;

// One request in flight. The completion callback holds its raw address, so it must stay on the
// heap and in http_ until the request ends.
struct NetworkManager::HttpCall {
  std::string url;  // as the caller gave it
  std::unique_ptr<engine::WebRequest> request;
  std::shared_ptr<engine::script::ScriptFunction> func;
  bool done = false;
};

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

void NetworkManager::Awake() {
  socket_ = std::make_unique<WebSockClient>();
  socket_->OnRegister();
  // Must be a shared_ptr: SocketClient takes weak references to itself for its callbacks. Mode 1
  // makes it report with the mine event codes.
  minesock_ = std::make_shared<SocketClient>();
  minesock_->OnRegister(1);
}

void NetworkManager::OnInit() { Util::CallMethod("Network", "Start"); }

void NetworkManager::Unload() { Util::CallMethod("Network", "Unload"); }

std::optional<std::vector<engine::script::ScriptValue>> NetworkManager::CallMethod(
    std::string_view func, std::span<const engine::script::ScriptValue> args) {
  return Util::CallMethod("Network", func, args);
}

void NetworkManager::AddEvent(std::string code, std::optional<std::string> payload) {
  std::lock_guard lock(eventsLock_);
  sEvents.emplace_back(std::move(code), std::move(payload));
}

std::optional<SocketEvent> NetworkManager::TakeEvent() {
  std::lock_guard lock(eventsLock_);
  if (sTaken == sEvents.size()) return std::nullopt;
  SocketEvent event = std::move(sEvents[sTaken++]);
  if (sTaken == sEvents.size()) {
    sEvents.clear();
    sTaken = 0;
  }
  return event;
}

size_t NetworkManager::PendingEvents() {
  std::lock_guard lock(eventsLock_);
  return sEvents.size() - sTaken;
}

void NetworkManager::Update() {
  DispatchEvents();
  if (httpFinished_) {
    // Finished calls are freed here and not in OnHttpDone, which runs inside the request's own
    // completion callback; freeing there would destroy the request while it is still executing.
    std::erase_if(http_, [](const std::unique_ptr<HttpCall>& c) { return c->done; });
    httpFinished_ = false;
  }
}

void NetworkManager::DispatchEvents() {
  if (dispatching_) return;  // a handler stepping a frame: its events wait for this pass
  dispatching_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{dispatching_};
  // The queue is taken whole under the lock, never held while the scripts run;
  // what the handlers queue meanwhile is taken by the next pass, this frame.
  for (;;) {
    batch_.clear();
    next_ = 0;
    {
      std::lock_guard lock(eventsLock_);
      if (sTaken) sEvents.erase(sEvents.begin(), sEvents.begin() + static_cast<std::ptrdiff_t>(sTaken));
      sTaken = 0;
      batch_.swap(sEvents);
    }
    if (batch_.empty()) return;
    // One message carries each event in turn: its body is refilled, not rebuilt.
    if (!message_) message_.emplace(NotiConst::DISPATCH_MESSAGE, SocketEvent{});
    // Teardown in a handler empties the batch.
    for (; next_ < batch_.size(); ++next_) {
      *std::any_cast<SocketEvent>(&message_->Body()) = std::move(batch_[next_]);
      try {
        AppFacade::Instance().SendMessageCommand(*message_, route_);
      } catch (const engine::script::ScriptError& e) {
        // One failing handler must not hold back the events behind it.
        Log::Error(e.what());
      }
    }
  }
}

std::string NetworkManager::GameAddress(std::string url) {
  const std::string& scheme = BuildSettings::Get(BuildSettings::kGameScheme);
  if (url.rfind("wss://", 0) == 0) {
    // Already over TLS: never downgraded.
  } else if (url.rfind("ws://", 0) == 0) {
    if (scheme != "ws") url = scheme + "://" + url.substr(5);  // a TLS build sends no cookie in the clear
  } else {
    url = scheme + "://" + url;
  }
  if (url.size() < 3 || url.compare(url.size() - 3, 3, "/ws") != 0) url += "/ws";
  return url;
}

void NetworkManager::SendConnect(std::string url) { socket_->ConnectServer(GameAddress(std::move(url)), SessionId); }

void NetworkManager::CloseConnect() { socket_->Close(); }

bool NetworkManager::IsConnected() const { return socket_ && socket_->Connected(); }

void NetworkManager::ConnectMine(const std::string& host, int port) { minesock_->ConnectServer(host, port); }

void NetworkManager::CloseMine() { minesock_->Close(); }

// Without a connection the message is dropped silently; nothing is kept for later.
void NetworkManager::SendMessage(const std::string& cmd, const std::string& buffer) {
  if (socket_->Connected()) socket_->Send(cmd, buffer);
}

void NetworkManager::SendMineMessage(int32_t cmd, const std::string& buffer) {
  if (minesock_->Connected()) minesock_->SendMessage(cmd, buffer);
}

void NetworkManager::HttpRead(const std::string& url, std::shared_ptr<engine::script::ScriptFunction> func) {
  engine::WebRequest::SetVerbose(true);
  static std::mt19937 random{std::random_device{}()};
  int v = std::uniform_int_distribution<int>(1, 11110)(random);
  auto call = std::make_unique<HttpCall>();
  call->url = url;
  call->func = std::move(func);
  // The cache buster joins a query the URL has, or starts one.
  const char* join = url.find('?') == std::string::npos ? "?v=" : "&v=";
  call->request = engine::WebRequest::Get(url + join + std::to_string(v));
  call->request->set_connectTimeout(3);
  call->request->set_timeout(3);
  HttpCall* raw = call.get();
  call->request->OnCompleted([this, raw] { OnHttpDone(*raw); });
  http_.push_back(std::move(call));
  raw->request->Send();
}

size_t NetworkManager::HttpReadsInFlight() const {
  return static_cast<size_t>(
      std::count_if(http_.begin(), http_.end(), [](const std::unique_ptr<HttpCall>& c) { return !c->done; }));
}

void NetworkManager::OnHttpDone(HttpCall& call) {
  // Set before any early return, so that Update frees the call whichever way it ended.
  call.done = true;
  httpFinished_ = true;
  // Released when this ends, called or not.
  std::shared_ptr<engine::script::ScriptFunction> func = std::move(call.func);
  // Refers to func and must be declared after it: locals are destroyed in reverse order, so
  // Release runs while func still exists.
  struct Release {
    std::shared_ptr<engine::script::ScriptFunction>& f;
    ~Release() {
      if (f) f->Release();
    }
  } release{func};
  // With no live function to call, the answer is ignored entirely, cookies included.
  if (!func || !func->live()) return;
  const engine::WebRequest& response = *call.request;
  // A script error in the callback is logged; the cookies are still taken.
  auto callScript = [&](int status, const std::string& text) {
    try {
      func->Call(status, text);
    } catch (const engine::script::ScriptError& e) {
      Log::Error(e.what());
    }
  };
  // A response cut short (dropped, or past the timeout) is no response: its
  // status line alone must not pass a partial body off as a success.
  if (response.responseCode() == 0 || response.isNetworkError()) {
    callScript(404, fmt::format("url[{0}]请求失败，无法连接到服务器.", call.url));
    return;
  }
  int status = static_cast<int>(response.responseCode());
  // The body is described, not written: a login answer carries the token.
  Log::Info(fmt::format("status:{0}, {1}", status, fmt::format("<{0} bytes>", response.text().size())));
  // A 500 reaches the script as (500, "fail:500"), and its cookies are not read.
  if (status != 200) {
    callScript(status, "fail:" + std::to_string(status));
    return;
  }
  callScript(200, response.text());
  Log::Info("--------------- cookies --------------");
  const auto& cookies = response.responseCookies();
  if (cookies.empty()) {
    Log::Warning("resp.cookies is null");
  } else {
    for (const auto& cookie : cookies) {
      Log::Info("cookie:" + cookie.name);
      // Runs after the script callback has returned. If several cookies carry this name, the last
      // one wins.
      if (cookie.name == "SESSION") SessionId = cookie.value;
    }
  }
  Log::Info("--------------- UP cookies --------------");
}

void NetworkManager::OnDestroy() {
  if (socket_) socket_->OnDeregister();
  if (minesock_) minesock_->OnRemove();
  {
    std::lock_guard lock(eventsLock_);
    sEvents.clear();
    sTaken = 0;
  }
  batch_.clear();
  route_ = {};
  http_.clear();
  Log::Info("~NetworkManager was destroy");
}

}  // namespace LuaFramework
