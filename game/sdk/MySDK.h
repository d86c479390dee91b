#pragma once
// The SDK facade on the "MySDK" scene object. Its static properties answer the
// build's publishing choices (fixed at build time) and the kind of the channel
// SDK adapter bound at run time; its login surface forwards to that adapter.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"
#include "game/framework/BuildSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}
class SDKBase;

class MySDK : public engine::Behaviour {
  ENGINE_TYPE(MySDK)

 public:
  static constexpr PublishSymbol Publish = PublishSymbol::Release;
  static constexpr BTSymbol BT = BTSymbol::BT_3;
  static constexpr AreaSymbol Area = AreaSymbol::Inland;
  static constexpr CashSymbol Cash = CashSymbol::Rmb;
  // This build's publishing channel; its name is the check file's section.
  static constexpr NodeSymbol Node = NodeSymbol::Official;
  // The bound adapter's kind; Default while none is bound.
  static SDKSymbol Sdk() { return static_cast<SDKSymbol>(SdkKind()); }

  // The login surface (MySDKLogin.cpp): forwards to the adapter bound to the
  // "MySDK" object, with a fallback for each call when none is bound.
  static bool BindSDK(engine::GameObject* go);
  static void InitSDK();
  static void DoLogin(const std::string& serverId, const std::string& serverUrl, const std::string& extra,
                      std::shared_ptr<engine::script::ScriptFunction> func);
  static void AutomaticLogin();
  static void DoLogout();
  static void DoExit();
  static void SubmitGameRole(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                             const std::string& zoneId, const std::string& zoneName, const std::string& balance,
                             const std::string& partyName, const std::string& vipLevel, const std::string& roleCTime,
                             const std::string& nowTime, int32_t dataType);
  static void ShowPrivacy();
  static int32_t GetChanelID();
  static std::string GetChannelName();
  static bool IsChannelHasExitDialog();
  static bool IsInitSuccessful();
  static bool IsSwitched();
  // The bound adapter's kind (SDKSymbol), 0 (Default) without one.
  static int32_t SdkKind();
  static SDKBase* sdkBase();

 private:
  static engine::Ref<SDKBase>& _sdkBase();
};
