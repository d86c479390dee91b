// MySDK's login surface. String arguments may be nil (read as empty); the
// login callback may be nil or missing.

#include "engine/core/GameObject.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/sdk/MySDK.h"

namespace LuaFramework {
namespace {
using Str = std::optional<std::string>;
using Func = std::shared_ptr<engine::script::ScriptFunction>;
// Replaces a nil argument with an empty string, because the MySDK calls below are given plain
// strings.
std::string S(const Str& s) { return s.value_or(std::string()); }
}  // namespace

// Adds static functions to the class name MySDK, which BindMySDK also uses for the base class,
// constructor and read-only properties. Neither place repeats the other's members.
void BindMySDKLogin(engine::script::ScriptVM& vm) {
  vm.Class<MySDK>("MySDK")
      .Function("BindSDK", [](engine::GameObject* go) { return MySDK::BindSDK(go); })
      .Function("InitSDK", &MySDK::InitSDK)
      .Function("DoLogin",
                [](Str serverId, Str serverUrl, Str extra, std::optional<Func> func) {
                  // A callback that is nil or left out becomes nullptr; the three texts are still
                  // passed on.
                  MySDK::DoLogin(S(serverId), S(serverUrl), S(extra), func.value_or(nullptr));
                })
      .Function("AutomaticLogin", &MySDK::AutomaticLogin)
      .Function("DoLogout", &MySDK::DoLogout)
      .Function("DoExit", &MySDK::DoExit)
      .Function("SubmitGameRole",
                [](Str roleId, Str roleName, Str roleLevel, Str zoneId, Str zoneName, Str balance, Str partyName,
                   Str vipLevel, Str roleCTime, Str nowTime, int32_t dataType) {
                  // Ten texts in a row share one type, so the compiler can't catch a swapped pair;
                  // keep this order equal to the parameter list. Level, balance and both times
                  // travel as text, and only dataType is a number.
                  MySDK::SubmitGameRole(S(roleId), S(roleName), S(roleLevel), S(zoneId), S(zoneName), S(balance),
                                        S(partyName), S(vipLevel), S(roleCTime), S(nowTime), dataType);
                })
      .Function("ShowPrivacy", &MySDK::ShowPrivacy)
      .Function("GetChanelID", &MySDK::GetChanelID)
      .Function("GetChannelName", &MySDK::GetChannelName)
      .Function("IsChannelHasExitDialog", &MySDK::IsChannelHasExitDialog)
      .Function("IsInitSuccessful", &MySDK::IsInitSuccessful)
      .Function("IsSwitched", &MySDK::IsSwitched);
}

}  // namespace LuaFramework
