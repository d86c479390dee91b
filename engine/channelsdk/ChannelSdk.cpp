/*
 * Simulates a login channel by recording requests and passing answers to one listener. A request
 * is logged first, and then, if its configured outcome calls for an answer, a callback is queued
 * in pending_. Pump runs the queued callbacks, which go through the same Emit methods a driver can
 * call directly. The Emit methods look the listener up at delivery, so an answer with no listener
 * registered is dropped.
 */
#include "engine/channelsdk/ChannelSdk.h"

namespace engine::channelsdk {

ChannelSdk& ChannelSdk::Instance() {
  static ChannelSdk sdk;
  return sdk;
}

// The outcome and message are fixed when the request is made; changing them before the next Pump
// does not alter a queued answer. Silent queues nothing.
void ChannelSdk::ReInit() {
  requests_.push_back("reinit");
  if (initOutcome == InitOutcome::Succeed)
    pending_.push_back([this] { EmitInitSuccess(); });
  else if (initOutcome == InitOutcome::Fail)
    pending_.push_back([this, m = initFailMessage] { EmitInitFailed(m); });
}

void ChannelSdk::Pump() {
  std::vector<std::function<void()>> now;
  // The queue is emptied before anything runs. A listener that makes a new request from its
  // callback adds to pending_, not to the list being walked, and gets that answer at the following
  // Pump.
  now.swap(pending_);
  for (auto& answer : now) answer();
}

void ChannelSdk::Login() {
  requests_.push_back("login");
  switch (loginOutcome) {
    case LoginOutcome::Silent: break;
    case LoginOutcome::Succeed: pending_.push_back([this, user = loginUser] { EmitLoginSuccess(user); }); break;
    case LoginOutcome::Fail: pending_.push_back([this, m = loginFailMessage] { EmitLoginFailed(m); }); break;
    case LoginOutcome::Cancel: pending_.push_back([this] { EmitLoginCancel(); }); break;
  }
}

void ChannelSdk::Logout() {
  requests_.push_back("logout");
  if (logoutSucceeds) pending_.push_back([this] { EmitLogoutSuccess(); });
}

void ChannelSdk::Exit() {
  requests_.push_back("exit");
  if (exitConfirms) pending_.push_back([this] { EmitExit(); });
}

void ChannelSdk::ExitGame() {
  requests_.push_back("exitGame");
  exitedGame_ = true;
}

void ChannelSdk::ShowPrivacy() { requests_.push_back("privacy"); }

void ChannelSdk::ReportRole(RoleReport kind, const GameRoleInfo& role) {
  static constexpr const char* kNames[] = {"created", "enterGame", "updated"};
  // kNames is indexed by the enum value, so it must keep the order of RoleReport: EnterGame is 1
  // and gives "role:enterGame".
  requests_.push_back(std::string("role:") + kNames[static_cast<int>(kind)]);
  roles_.emplace_back(kind, role);
}

void ChannelSdk::EmitInitSuccess() {
  if (listener_) listener_->OnInitSuccess();
}
void ChannelSdk::EmitInitFailed(const std::string& message) {
  if (listener_) listener_->OnInitFailed(message);
}
void ChannelSdk::EmitLoginSuccess(const ChannelUser& user) {
  if (listener_) listener_->OnLoginSuccess(user);
}
void ChannelSdk::EmitLoginFailed(const std::string& message) {
  if (listener_) listener_->OnLoginFailed(message);
}
void ChannelSdk::EmitLoginCancel() { EmitLoginFailed(kCancelMessage); }
void ChannelSdk::EmitSwitchAccount(const ChannelUser& user) {
  if (listener_) listener_->OnSwitchAccountSuccess(user);
}
void ChannelSdk::EmitLogoutSuccess() {
  if (listener_) listener_->OnLogoutSuccess();
}
void ChannelSdk::EmitSucceed(const std::string& text) {
  if (listener_) listener_->OnSucceed(text);
}
void ChannelSdk::EmitFailed(const std::string& text) {
  if (listener_) listener_->OnFailed(text);
}
void ChannelSdk::EmitExit() {
  if (listener_) listener_->OnExit();
}
void ChannelSdk::EmitPrivacyAgree() {
  if (listener_) listener_->OnPrivacyAgree();
}
void ChannelSdk::EmitPrivacyRefuse() {
  if (listener_) listener_->OnPrivacyRefuse();
}

// Assigning over the same object keeps references from Instance valid. Queued answers are
// discarded too.
void ChannelSdk::Reset() { *this = ChannelSdk(); }

}  // namespace engine::channelsdk
