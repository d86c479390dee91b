// LuaFramework.NetworkManager: the connections, the HTTP read and the event
// queue. Nil texts count as empty.

#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptFunction.h"
#include "game/net/NetworkManager.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using Text = std::optional<std::string>;
using Func = std::shared_ptr<engine::script::ScriptFunction>;
// Copies the text out of the optional, so NetworkManager's string parameters never meet an absent
// value; behind this point a nil and an empty string look the same.
std::string T(const Text& t) { return t.value_or(std::string()); }
}  // namespace

// Text arguments pass through T before they reach the manager, which is why those members are
// bound as lambdas and the rest as plain member pointers. AddEvent differs twice: it is called
// without a manager, and its payload is moved on as an optional, so a nil payload stays distinct
// from an empty one.
void BindNetworkManager(engine::script::ScriptVM& vm) {
  using engine::script::ScriptArgs;
  using NM = NetworkManager;
  // View is registered later in RegisterLuaTypes; if BindView were dropped there, the final check
  // would throw.
  vm.Class<NM>("LuaFramework.NetworkManager")
      .Base<View>()
      .Method("OnInit", &NM::OnInit)
      .Method("Unload", &NM::Unload)
      // mgr:CallMethod("F", ...): Network.F's results as an array, or nil.
      .Method("CallMethod",
              [](NM& m, std::string_view func, ScriptArgs args) { return m.CallMethod(func, args.values); })
      .Function("AddEvent", [](Text code, Text payload) { NM::AddEvent(T(code), std::move(payload)); })
      .Method("SendConnect", [](NM& m, Text url) { m.SendConnect(T(url)); })
      .Method("CloseConnect", &NM::CloseConnect)
      .Method("IsConnected", &NM::IsConnected)
      .Method("ConnectMine", [](NM& m, Text host, int port) { m.ConnectMine(T(host), port); })
      .Method("CloseMine", &NM::CloseMine)
      .Method("HttpRead", [](NM& m, Text url, Func func) { m.HttpRead(T(url), std::move(func)); })
      .Method("SendMessage", [](NM& m, Text cmd, Text buffer) { m.SendMessage(T(cmd), T(buffer)); })
      .Method("SendMineMessage", [](NM& m, int32_t cmd, Text buffer) { m.SendMineMessage(cmd, T(buffer)); });
}

}  // namespace LuaFramework
