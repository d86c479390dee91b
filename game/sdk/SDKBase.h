#pragma once
// SDKBase: the adapter between the SDK facade and one channel SDK. The facade
// forwards every call to the bound adapter; results reach the scripts through
// the login callback, script functions by dotted path and toasts.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class SDKBase : public engine::Behaviour {
  ENGINE_TYPE(SDKBase)

 public:
  using Func = std::shared_ptr<engine::script::ScriptFunction>;

  // Kind of the adapter, as SDKSymbol numbers it (0: none).
  int32_t SDK = 0;
  int32_t Area = 0;

  virtual void InitSDK() {}
  virtual void DoLogin(const std::string& serverId, const std::string& serverUrl, const std::string& extra, Func func);
  virtual void AutomaticLogin() {}
  virtual void DoLogout() {}
  virtual void DoExit() {}
  virtual void Reset();
  virtual void SubmitGameRole(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                              const std::string& zoneId, const std::string& zoneName, const std::string& balance,
                              const std::string& partyName, const std::string& vipLevel, const std::string& roleCTime,
                              const std::string& nowTime, int32_t dataType) {}
  virtual void ShowPrivacy() {}
  virtual int32_t GetChanelID() { return 0; }
  virtual std::string GetChannelName() { return {}; }
  virtual bool IsChannelHasExitDialog() { return false; }
  virtual bool IsSwitched() { return false; }
  virtual bool IsInitSuccessful() { return _initUserSuccess; }

  // AuxExPanel.Toast(message).
  static void Toast(const std::string& message);
  // Restarts the application from its boot scene.
  static void ShutDown();
  static std::optional<std::vector<engine::script::ScriptValue>> CallLuaMethod(
      const std::string& module, const std::string& func, std::span<const engine::script::ScriptValue> args = {});

  bool isLogining() const { return _isLogining; }
  const Func& loginCallback() const { return _loginCallback; }

 protected:
  void ReleaseLoginCallback();

  bool _initUserSuccess = false;
  bool _isLogining = false;
  Func _loginCallback;
};
