/*
 * Supplies the adapters' shared defaults: login callback ownership, script calls through Util and
 * the restart.
 */
#include "game/sdk/SDKBase.h"

#include "game/framework/Restart.h"
#include "game/scripting/Util.h"

void SDKBase::DoLogin(const std::string&, const std::string&, const std::string&, Func func) {
  if (func && func->live()) func->Release();
}

// Keeps _initUserSuccess, so a login can follow without initialising again.
void SDKBase::Reset() {
  _isLogining = false;
  ReleaseLoginCallback();
}

// Dropping the pointer after the release makes a second call harmless.
void SDKBase::ReleaseLoginCallback() {
  if (_loginCallback && _loginCallback->live()) _loginCallback->Release();
  _loginCallback.reset();
}

void SDKBase::Toast(const std::string& message) {
  engine::script::ScriptValue args[] = {message};
  LuaFramework::Util::CallMethod("AuxExPanel", "Toast", args);
}

void SDKBase::ShutDown() { LuaFramework::RestartApplication(); }

std::optional<std::vector<engine::script::ScriptValue>> SDKBase::CallLuaMethod(
    const std::string& module, const std::string& func, std::span<const engine::script::ScriptValue> args) {
  return LuaFramework::Util::CallMethod(module, func, args);
}
