#pragma once
// MyQuick: this build's channel adapter. It registers itself as the channel
// SDK's listener, keeps the logged-in user across restarts (its object survives
// scene loads) and reports logins to the scripts. The user's token is handed to
// the scripts only, never written to the log.

#include "engine/channelsdk/ChannelSdkListener.h"
#include "engine/core/Routine.h"
#include "game/sdk/SDKBase.h"

#include <optional>

class MyQuick final : public SDKBase, public engine::channelsdk::ChannelSdkListener {
  ENGINE_TYPE(MyQuick)

 public:
  static constexpr int32_t kSdkKind = 1;

  void Awake() override;
  // Delivers the channel's answers on the main thread.
  void Update() override;
  void OnDestroy() override;

  void InitSDK() override;
  void DoLogin(const std::string& serverId, const std::string& serverUrl, const std::string& extra, Func func) override;
  void AutomaticLogin() override;
  void DoLogout() override;
  void DoExit() override;
  void Reset() override;
  void SubmitGameRole(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                      const std::string& zoneId, const std::string& zoneName, const std::string& balance,
                      const std::string& partyName, const std::string& vipLevel, const std::string& roleCTime,
                      const std::string& nowTime, int32_t dataType) override;
  void ShowPrivacy() override;
  int32_t GetChanelID() override;
  std::string GetChannelName() override;
  bool IsChannelHasExitDialog() override;
  bool IsSwitched() override { return _userInfo.has_value(); }
  bool IsInitSuccessful() override { return _initUserSuccess; }

  void OnInitSuccess() override;
  void OnInitFailed(const std::string& message) override;
  void OnLoginSuccess(const engine::channelsdk::ChannelUser& user) override;
  void OnLoginFailed(const std::string& message) override;
  void OnSwitchAccountSuccess(const engine::channelsdk::ChannelUser& user) override;
  void OnLogoutSuccess() override;
  void OnSucceed(const std::string& text) override;
  void OnFailed(const std::string& text) override;
  void OnExit() override;
  void OnPrivacyAgree() override {}
  void OnPrivacyRefuse() override;

  const std::optional<engine::channelsdk::ChannelUser>& userInfo() const { return _userInfo; }

 private:
  // What Reset clears (the login in progress, its callback, the user), silently.
  void ClearSession();
  engine::Routine InitRoutine();
  static void LogUser(const engine::channelsdk::ChannelUser& user);

  std::optional<engine::channelsdk::ChannelUser> _userInfo;
  engine::RoutineHandle initRoutine_;
};
