// MySDK's login surface: every call goes to the bound adapter.

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/framework/Restart.h"
#include "game/sdk/MyQuick.h"
#include "game/sdk/MySDK.h"

// Holds the adapter shared by all the static methods. Being a function-local static, it is
// constructed on first use and does not depend on initialisation order between source files.
engine::Ref<SDKBase>& MySDK::_sdkBase() {
  static engine::Ref<SDKBase> base;
  return base;
}

SDKBase* MySDK::sdkBase() { return _sdkBase().get(); }

// Decides which adapter the build uses. Each successful call adds a new component and points the
// slot at it, so callers bind once per host object; InitSDK is a separate step.
bool MySDK::BindSDK(engine::GameObject* go) {
  if (!go) {
    engine::Log::Error("BindSDK Exception, 'go' is null");
    return false;
  }
  _sdkBase() = engine::Ref<SDKBase>(go->AddComponent<MyQuick>());
  return true;
}

void MySDK::InitSDK() {
  if (SDKBase* s = sdkBase()) s->InitSDK();
}

// Takes over func: the adapter receives it, or it is released here because no login will ever
// answer it.
void MySDK::DoLogin(const std::string& serverId, const std::string& serverUrl, const std::string& extra,
                    std::shared_ptr<engine::script::ScriptFunction> func) {
  if (SDKBase* s = sdkBase()) {
    s->DoLogin(serverId, serverUrl, extra, std::move(func));
  } else if (func && func->live()) {
    func->Release();
  }
}

void MySDK::AutomaticLogin() {
  if (SDKBase* s = sdkBase()) s->AutomaticLogin();
}

// With an adapter the restart waits for the channel's logout answer; without one there is nothing
// to wait for.
void MySDK::DoLogout() {
  if (SDKBase* s = sdkBase())
    s->DoLogout();
  else
    LuaFramework::RestartApplication();
}

void MySDK::DoExit() {
  if (SDKBase* s = sdkBase())
    s->DoExit();
  else
    engine::Application::Quit();
}

// Without an adapter the report is dropped silently.
void MySDK::SubmitGameRole(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                           const std::string& zoneId, const std::string& zoneName, const std::string& balance,
                           const std::string& partyName, const std::string& vipLevel, const std::string& roleCTime,
                           const std::string& nowTime, int32_t dataType) {
  if (SDKBase* s = sdkBase())
    s->SubmitGameRole(roleId, roleName, roleLevel, zoneId, zoneName, balance, partyName, vipLevel, roleCTime, nowTime,
                      dataType);
}

void MySDK::ShowPrivacy() {
  if (SDKBase* s = sdkBase()) s->ShowPrivacy();
}
// The queries from here on answer 0, an empty string or false when no adapter is bound.
int32_t MySDK::GetChanelID() { return sdkBase() ? sdkBase()->GetChanelID() : 0; }
std::string MySDK::GetChannelName() { return sdkBase() ? sdkBase()->GetChannelName() : std::string(); }
bool MySDK::IsChannelHasExitDialog() { return sdkBase() && sdkBase()->IsChannelHasExitDialog(); }
bool MySDK::IsInitSuccessful() { return sdkBase() && sdkBase()->IsInitSuccessful(); }
bool MySDK::IsSwitched() { return sdkBase() && sdkBase()->IsSwitched(); }
// Also 0 for a bound MyQuick until its InitSDK has assigned the kind.
int32_t MySDK::SdkKind() { return sdkBase() ? sdkBase()->SDK : 0; }
