#pragma once
// ChannelSdk: the channel login SDK of a device, one per process. On a desktop
// there is no channel, so this is the stand-in: requests are recorded, and the
// answers the channel would give come either from the configured automatic
// outcomes (initialisation, logout, exit), which like a real channel's arrive
// later: queued until the adapter's next Pump on the main thread; or from a
// driver (tests, the demo) calling the Emit* operations, which reach the
// registered listener at once. Main thread only.

#include "engine/channelsdk/ChannelSdkListener.h"
#include "engine/channelsdk/ChannelSdkTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine::channelsdk {

class ChannelSdk {
 public:
  static ChannelSdk& Instance();

  // The listener stays registered until replaced or cleared; a listener that
  // goes away clears itself (ClearListener).
  void SetListener(ChannelSdkListener* listener) { listener_ = listener; }
  void ClearListener(ChannelSdkListener* listener) {
    if (listener_ == listener) listener_ = nullptr;
  }
  ChannelSdkListener* listener() const { return listener_; }

  // Requests from the game.
  void ReInit();
  void Login();
  void Logout();
  void Exit();
  void ExitGame();
  void ShowPrivacy();
  int ChannelType() const { return channelType; }
  const std::string& ChannelName() const { return channelName; }
  bool HasExitDialog() const { return hasExitDialog; }
  void ReportRole(RoleReport kind, const GameRoleInfo& role);
  // Delivers the automatic answers queued so far; the adapter calls it every frame.
  void Pump();
  bool hasPendingAnswers() const { return !pending_.empty(); }

  // The channel's answers.
  void EmitInitSuccess();
  void EmitInitFailed(const std::string& message);
  void EmitLoginSuccess(const ChannelUser& user);
  void EmitLoginFailed(const std::string& message);
  // The player closed the channel's login dialog: a failure with this message.
  void EmitLoginCancel();
  void EmitSwitchAccount(const ChannelUser& user);
  void EmitLogoutSuccess();
  void EmitSucceed(const std::string& text);
  void EmitFailed(const std::string& text);
  void EmitExit();
  void EmitPrivacyAgree();
  void EmitPrivacyRefuse();

  // How the stand-in answers by itself.
  enum class InitOutcome { Succeed, Fail, Silent };
  InitOutcome initOutcome = InitOutcome::Succeed;
  std::string initFailMessage = "init failed";
  bool logoutSucceeds = true;  // Logout answers OnLogoutSuccess
  bool exitConfirms = false;   // Exit answers OnExit (the channel's own dialog)
  // How a login request answers by itself: Silent waits for a driver's Emit*;
  // the others answer at the next Pump, as a channel's login dialog would.
  enum class LoginOutcome { Silent, Succeed, Fail, Cancel };
  LoginOutcome loginOutcome = LoginOutcome::Silent;
  ChannelUser loginUser{"10001", "player", "stand-in-token"};
  std::string loginFailMessage = "login failed";
  int channelType = 1;
  std::string channelName = "desktop";
  bool hasExitDialog = false;
  static constexpr const char* kCancelMessage = "login cancelled";

  // What the game asked for, in order: "reinit", "login", "logout", "exit",
  // "exitGame", "privacy", "role:<kind>".
  const std::vector<std::string>& requests() const { return requests_; }
  const std::vector<std::pair<RoleReport, GameRoleInfo>>& roleReports() const { return roles_; }
  bool exitedGame() const { return exitedGame_; }

  // Back to a fresh device: no listener, default outcomes, nothing recorded.
  void Reset();

 private:
  ChannelSdkListener* listener_ = nullptr;
  std::vector<std::function<void()>> pending_;
  std::vector<std::string> requests_;
  std::vector<std::pair<RoleReport, GameRoleInfo>> roles_;
  bool exitedGame_ = false;
};

}  // namespace engine::channelsdk
