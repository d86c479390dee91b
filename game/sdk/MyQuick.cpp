/*
 * Connects the game's login surface to the channel SDK: requests go straight to the ChannelSdk
 * singleton, and its answers wait there until Update pumps them into the On handlers. InitSDK has
 * to come first, because its routine registers this object as listener and repeats ReInit until
 * OnInitSuccess sets _initUserSuccess. DoLogin then holds one script callback and the _isLogining
 * flag until a success or failure handler answers. Logout, account switch and privacy refusal drop
 * the session and call ShutDown.
 */
#include "game/sdk/MyQuick.h"

#include "engine/channelsdk/ChannelSdk.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using engine::Log;
using engine::channelsdk::ChannelSdk;
using engine::channelsdk::ChannelUser;

// The logged-in user lives in this object's fields, so losing the object with a scene would leave
// AutomaticLogin nothing to report.
void MyQuick::Awake() { engine::Engine::Current().scenes().DontDestroyOnLoad(gameObject()); }

void MyQuick::Update() {
  ChannelSdk& sdk = ChannelSdk::Instance();
  // Answers are left pending until InitRoutine has made this object the listener, or while another
  // listener holds that place.
  if (sdk.listener() == this && sdk.hasPendingAnswers()) sdk.Pump();
}

void MyQuick::OnDestroy() {
  // A teardown (the end of a run, a restart's scene change) is no error: the
  // session is dropped without the reset's error line.
  ClearSession();
  // The SDK must not call back into a destroyed adapter.
  ChannelSdk::Instance().ClearListener(this);
}

void MyQuick::InitSDK() {
  SDK = kSdkKind;
  // One initialisation loop at a time: a retry from DoLogin replaces the loop.
  if (initRoutine_) StopRoutine(initRoutine_);
  initRoutine_ = StartRoutine(InitRoutine(), "QuickSdkInit");
}

// Asks at once and then every second: if success arrives after 2.5 seconds, ReInit has run at 0, 1
// and 2, and the loop ends at its check at 3. When _initUserSuccess is already true, only the
// listener is set.
engine::Routine MyQuick::InitRoutine() {
  ChannelSdk::Instance().SetListener(this);
  while (!_initUserSuccess) {
    ChannelSdk::Instance().ReInit();
    co_await engine::Seconds(1.0f);
  }
}

// Takes over func: each path either stores it for the answer or releases it. The two server
// strings and the extra string are ignored.
void MyQuick::DoLogin(const std::string&, const std::string&, const std::string&, Func func) {
  if (_isLogining) {
    Log::Info("正在登录...");
    Toast("正在登录过程中,请稍等!");
    // The outstanding login keeps its callback; this one will never be called.
    if (func && func != _loginCallback && func->live()) func->Release();
    return;
  }
  if (_initUserSuccess) {
    // When the same function is passed again it must not be released, since it is stored right
    // below.
    if (_loginCallback != func) ReleaseLoginCallback();
    _loginCallback = std::move(func);
    // Flag and callback are in place before Login, so even an answer given during that call would
    // find them.
    _isLogining = true;
    ChannelSdk::Instance().Login();
    return;
  }
  Log::Error("SDK尚未初始化成功,尝试重新初始化.");
  Toast("正在初始化,请稍候再试!");
  if (func && func->live()) func->Release();
  // Only initialisation is restarted; the login itself is not queued, so the caller has to call
  // DoLogin again.
  InitSDK();
}

// Asks the channel nothing: it replays the stored user to the scripts, with the same four values a
// successful login callback gets.
void MyQuick::AutomaticLogin() {
  Log::Info("QuickSdk Automatic Login");
  if (!_userInfo) {
    Log::Error("QuickSdk Automatic Login failed, userinfo is null");
    return;
  }
  // A copy, so a script that resets the session during the call cannot empty the values in use.
  ChannelUser user = *_userInfo;
  LogUser(user);
  engine::script::ScriptValue args[] = {true, user.uid, user.userName, user.token};
  CallLuaMethod("LoginPanel", "OnQuickSDKLogon", args);
}

void MyQuick::DoLogout() { ChannelSdk::Instance().Logout(); }
void MyQuick::DoExit() { ChannelSdk::Instance().Exit(); }
void MyQuick::ShowPrivacy() { ChannelSdk::Instance().ShowPrivacy(); }
int32_t MyQuick::GetChanelID() { return ChannelSdk::Instance().ChannelType(); }
std::string MyQuick::GetChannelName() { return ChannelSdk::Instance().ChannelName(); }
bool MyQuick::IsChannelHasExitDialog() { return ChannelSdk::Instance().HasExitDialog(); }

void MyQuick::Reset() {
  Log::Error("QuickSdk OnReset");
  ClearSession();
}

void MyQuick::ClearSession() {
  SDKBase::Reset();
  // IsSwitched answers from this field, so it turns false here.
  _userInfo.reset();
}

void MyQuick::SubmitGameRole(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                             const std::string& zoneId, const std::string& zoneName, const std::string& balance,
                             const std::string& partyName, const std::string& vipLevel, const std::string& roleCTime,
                             const std::string&, int32_t dataType) {
  using engine::channelsdk::RoleReport;
  RoleReport kind;
  // Any other value, such as 0 or 4, is logged and nothing is reported.
  switch (dataType) {
    case 1: kind = RoleReport::Created; break;
    case 2: kind = RoleReport::EnterGame; break;
    case 3: kind = RoleReport::Updated; break;
    default: Log::Warning("quick submitLoginGameRole warning , invalid dataType:" + std::to_string(dataType)); return;
  }
  engine::channelsdk::GameRoleInfo role;
  role.serverName = zoneName;
  role.serverId = zoneId;
  role.roleName = roleName;
  role.roleId = roleId;
  role.balance = balance;
  role.vipLevel = vipLevel;
  role.roleLevel = roleLevel;
  role.partyName = partyName;
  role.roleCreateTime = roleCTime;
  // From here on the values are fixed fillers, the same for every role, because the caller passes
  // nothing for these fields.
  role.gender = "男";
  role.power = "0";
  role.partyId = "0";
  role.professionId = "0";
  role.profession = "无";
  role.partyRoleId = "0";
  role.partyRoleName = "无";
  role.friendList = "无";
  ChannelSdk::Instance().ReportRole(kind, role);
}

void MyQuick::LogUser(const ChannelUser& user) {
  Log::Info("QuickSDK user uid:" + user.uid + " userName:" + user.userName);
}

void MyQuick::OnInitSuccess() {
  Log::Info("QuickSDK init success");
  _initUserSuccess = true;
}

void MyQuick::OnInitFailed(const std::string& message) {
  Log::Error(fmt::format("QuickSDK init failed, msg:{0}", message));
  // A running InitRoutine keeps retrying after this; once it has ended, the next DoLogin starts it
  // again.
  _initUserSuccess = false;
  Toast("游戏初始化失败，请退出游戏重新尝试");
}

void MyQuick::OnLoginSuccess(const ChannelUser& user) {
  Log::Info("QuickSDK login success");
  _userInfo = user;
  // Cleared before the callback runs, so a script may start a new login from inside it.
  _isLogining = false;
  LogUser(user);
  // Held until Reset or the next DoLogin: the callback may be called again.
  if (Func cb = _loginCallback; cb && cb->live()) cb->Call(true, user.uid, user.userName, user.token);
}

void MyQuick::OnLoginFailed(const std::string& message) {
  Log::Error(fmt::format("QuickSDK login failed, msg:{0}", message));
  // The callback stays stored after a failure, and a user from an earlier login is left untouched.
  _isLogining = false;
  if (Func cb = _loginCallback; cb && cb->live()) cb->Call(false, message);
}

void MyQuick::OnSwitchAccountSuccess(const ChannelUser& user) {
  Log::Info("QuickSDK switch account success");
  // Must precede the assignment: Reset clears _userInfo, so the other order would lose the new
  // user that AutomaticLogin reports later.
  Reset();
  _userInfo = user;
  ShutDown();
}

void MyQuick::OnLogoutSuccess() {
  Log::Info("QuickSDK logout success");
  Reset();
  ShutDown();
}

void MyQuick::OnSucceed(const std::string& text) { Log::Info("onSucceed:" + text); }
void MyQuick::OnFailed(const std::string& text) { Log::Info("onFailed:" + text); }
// DoExit only passes the request on; ExitGame is called here, once the channel has answered.
void MyQuick::OnExit() { ChannelSdk::Instance().ExitGame(); }

void MyQuick::OnPrivacyRefuse() {
  Log::Info("QuickSDK privace refuse.");
  Reset();
  ShutDown();
}
