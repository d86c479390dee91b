// The SDK facade and the channel adapter, driven through the channel SDK
// stand-in, with the scripts of a real VM receiving every result.

#include "engine/channelsdk/ChannelSdk.h"
#include "engine/core/Application.h"
#include "game/sdk/MyQuick.h"
#include "game/sdk/MySDK.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace LuaFramework;
using engine::LogLevel;
using engine::channelsdk::ChannelSdk;
using engine::channelsdk::ChannelUser;
using engine::channelsdk::RoleReport;

namespace {

// Each callback appends one entry to the global calls: arguments joined by commas, entries by
// semicolons. Counting with select('#') keeps nil arguments, which the length of a table could
// lose. Tests empty the record by assigning a new table to calls.
constexpr const char* kScripts = R"(
calls = {}
local function record(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ",")
end
AuxExPanel = {Toast = function(msg) record("toast", msg) end}
LoginPanel = {OnQuickSDKLogon = function(...) record("logon", ...) end}
function onLogin(...) record("login", ...) end
function Calls() return table.concat(calls, ";") end
function Main() end
)";

// Gives each test a running script VM and an object for the adapter, but binds nothing yet, so the
// unbound behaviour can be tested too. The channel SDK is one shared instance, so it is reset
// before and after each test to keep outcomes, requests and listeners from leaking.
class MyQuickTest : public testing_support::ScriptingFixture {
 protected:
  MyQuickTest() {
    ChannelSdk::Instance().Reset();
    // The scripts have to be on disk before InitStart runs them. The log is cleared at the end so
    // start-up lines don't count in exact log comparisons.
    WriteScript("Main.lua", kScripts);
    lua = AddLuaManager();
    lua->InitStart();
    sdkHost = engine::GameObject::Create("MySDK");
    engine.log().Clear();
  }
  ~MyQuickTest() override { ChannelSdk::Instance().Reset(); }

  // BindSDK puts the MyQuick component on sdkHost, InitSDK sends the request and the step delivers
  // the answer. A test that wants another outcome must set initOutcome before calling this.
  MyQuick* BindAndInit() {
    EXPECT_TRUE(MySDK::BindSDK(sdkHost));
    MySDK::InitSDK();
    engine.Step();  // the channel answers on a later frame
    return sdkHost->GetComponent<MyQuick>();
  }
  std::string Calls() { return Run(lua, "return Calls()").at(0).To<std::string>(); }
  void Script(const std::string& code) { Run(lua, code); }
  // Searches for a part of a line, so a token embedded in a longer message is found as well.
  bool LogContains(const std::string& needle) {
    for (const auto& line : engine.log().Texts())
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }

  // Calls and Script go through this pointer, so a test that restarts the game must point it at
  // the new manager before using them again.
  LuaManager* lua;
  engine::GameObject* sdkHost;
  ChannelSdk& sdk = ChannelSdk::Instance();
  // Both tokens share the prefix "tok-SECRET", so one search of the log covers either user.
  const ChannelUser alice{"u-17", "alice", "tok-SECRET-1"};
  const ChannelUser bob{"u-18", "bob", "tok-SECRET-2"};
};

TEST_F(MyQuickTest, SdkReadsDefaultBeforeBindingAndTheQuickKindAfterInitialisation) {
  EXPECT_EQ(Run(lua, "return MySDK.Sdk").at(0).To<int>(), 0);
  Script("MySDK.BindSDK(GameObject.Find('MySDK')) MySDK.InitSDK()");
  engine.Step();
  EXPECT_EQ(Run(lua, "return MySDK.Sdk").at(0).To<int>(), 1);
  EXPECT_TRUE(Run(lua, "return MySDK.IsInitSuccessful()").at(0).To<bool>());
  EXPECT_TRUE(engine.log().Contains("QuickSDK init success"));
}

TEST_F(MyQuickTest, BindingNoObjectIsLoggedAndLeavesTheFacadeUnbound) {
  EXPECT_FALSE(Run(lua, "return MySDK.BindSDK(nil)").at(0).To<bool>());
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"BindSDK Exception, 'go' is null"});
  EXPECT_EQ(MySDK::sdkBase(), nullptr);
}

TEST_F(MyQuickTest, InitialisationIsRetriedEverySecondUntilTheChannelAnswers) {
  sdk.initOutcome = ChannelSdk::InitOutcome::Silent;
  MyQuick* quick = BindAndInit();
  EXPECT_EQ(sdk.requests(), std::vector<std::string>{"reinit"}) << "the first try comes right after registering";
  // BindAndInit has already stepped once, so this ends 29 frames after the request, just short of
  // the retry. Three more frames carry it past the one second delay.
  engine.Step(28);
  EXPECT_EQ(sdk.requests().size(), 1u);
  engine.Step(3);
  EXPECT_EQ(sdk.requests().size(), 2u);
  sdk.EmitInitSuccess();
  // Sixty frames are long enough for further retries if the loop were still running.
  engine.Step(60);
  EXPECT_EQ(sdk.requests().size(), 2u) << "no more tries once initialised";
  EXPECT_TRUE(quick->IsInitSuccessful());
}

TEST_F(MyQuickTest, AFailedInitialisationIsLoggedAndToasted) {
  sdk.initOutcome = ChannelSdk::InitOutcome::Fail;
  sdk.initFailMessage = "no network";
  BindAndInit();
  EXPECT_TRUE(engine.log().Contains("QuickSDK init failed, msg:no network"));
  EXPECT_EQ(Calls(), "toast,游戏初始化失败，请退出游戏重新尝试");
}

TEST_F(MyQuickTest, LoginSuccessReachesTheCallbackWithTheUserAndTheTokenStaysOutOfTheLog) {
  BindAndInit();
  // The channel leaves this login open until the test emits an answer, so the request can be
  // checked before the result.
  Script("MySDK.DoLogin('1', 'url', '', onLogin)");
  EXPECT_EQ(sdk.requests().back(), "login");
  sdk.EmitLoginSuccess(alice);
  EXPECT_EQ(Calls(), "login,true,u-17,alice,tok-SECRET-1");
  EXPECT_TRUE(engine.log().Contains("QuickSDK login success"));
  EXPECT_TRUE(LogContains("alice"));
  EXPECT_FALSE(LogContains("tok-SECRET")) << "login tokens never reach the log";
  EXPECT_TRUE(MySDK::IsSwitched());
}

TEST_F(MyQuickTest, FailureAndCancelReachTheCallbackWithFalseAndTheMessage) {
  struct Case {
    const char* name;
    void (*emit)(ChannelSdk&);
    const char* expected;
  };
  // The lambdas capture nothing, so they convert to plain function pointers. The cancel case
  // passes no text; "login cancelled" is supplied on the way to the callback.
  const Case cases[] = {
      {"failure", [](ChannelSdk& s) { s.EmitLoginFailed("bad password"); }, "login,false,bad password"},
      {"cancel", [](ChannelSdk& s) { s.EmitLoginCancel(); }, "login,false,login cancelled"},
  };
  MyQuick* quick = BindAndInit();
  for (const Case& c : cases) {
    // On the second pass this also proves that the failure before it freed the login: otherwise
    // DoLogin would only toast and isLogining would not turn true again.
    Script("calls = {} MySDK.DoLogin('1', 'url', '', onLogin)");
    ASSERT_TRUE(quick->isLogining()) << c.name;
    c.emit(sdk);
    EXPECT_EQ(Calls(), c.expected) << c.name;
    EXPECT_FALSE(quick->isLogining()) << c.name << ": a new login may start";
    EXPECT_FALSE(MySDK::IsSwitched()) << c.name;
  }
}

TEST_F(MyQuickTest, ASecondLoginWhileOneIsOutstandingOnlyToastsAndKeepsTheFirstCallback) {
  MyQuick* quick = BindAndInit();
  Script("MySDK.DoLogin('1', 'url', '', onLogin)");
  Script("MySDK.DoLogin('1', 'url', '', function() record('second') end)");
  EXPECT_EQ(Calls(), "toast,正在登录过程中,请稍等!");
  EXPECT_EQ(std::count(sdk.requests().begin(), sdk.requests().end(), "login"), 1);
  // The answer goes to onLogin from the first call, and the refused second callback leaves no
  // entry in the record.
  sdk.EmitLoginSuccess(alice);
  EXPECT_EQ(Calls(), "toast,正在登录过程中,请稍等!;login,true,u-17,alice,tok-SECRET-1");
  EXPECT_TRUE(quick->loginCallback()->live()) << "held until Reset or the next login";
}

TEST_F(MyQuickTest, ALoginBeforeInitialisationAsksToRetryAndInitialisesAgain) {
  sdk.initOutcome = ChannelSdk::InitOutcome::Silent;
  BindAndInit();
  // The channel is silent, so initialisation is still open. The login itself isn't forwarded: the
  // request list holds two "reinit" entries and no "login".
  Script("MySDK.DoLogin('1', 'url', '', onLogin)");
  EXPECT_EQ(Calls(), "toast,正在初始化,请稍候再试!");
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"SDK尚未初始化成功,尝试重新初始化."});
  EXPECT_EQ(sdk.requests(), (std::vector<std::string>{"reinit", "reinit"}));
  // One retry falls due in these 31 frames, taking the count from 2 to 3. A second loop started by
  // the login attempt would make it 4.
  engine.Step(31);
  EXPECT_EQ(sdk.requests().size(), 3u) << "one retry loop, not two";
}

TEST_F(MyQuickTest, LogoutResetsAndRestarts) {
  MyQuick* quick = BindAndInit();
  Script("MySDK.DoLogin('1', 'url', '', onLogin)");
  sdk.EmitLoginSuccess(alice);
  Script("MySDK.DoLogout()");
  EXPECT_EQ(sdk.requests().back(), "logout");
  // The channel confirms the logout on a later frame, and the reset and restart follow from that
  // confirmation, not from DoLogout itself.
  engine.Step();
  EXPECT_TRUE(engine.log().Contains("QuickSDK logout success"));
  EXPECT_TRUE(engine.log().Contains("QuickSdk OnReset"));
  EXPECT_EQ(quick->loginCallback(), nullptr);
  EXPECT_FALSE(quick->IsSwitched());
  EXPECT_FALSE(AppFacade::HasInstance()) << "the restart shut the facade down";
}

TEST_F(MyQuickTest, AnAccountSwitchRestartsAndAutomaticLoginThenReportsTheSwitchedUser) {
  BindAndInit();
  Script("MySDK.DoLogin('1', 'url', '', onLogin)");
  sdk.EmitLoginSuccess(alice);
  // No step is needed here: the switch is handled inside the emit call, and the facade is gone
  // when it returns.
  sdk.EmitSwitchAccount(bob);
  EXPECT_TRUE(engine.log().Contains("QuickSDK switch account success"));
  EXPECT_FALSE(AppFacade::HasInstance());
  // After the restart the scripts pick the user up again.
  LuaManager* again = AddLuaManager();
  // The new manager runs Main.lua afresh, so calls starts empty and alice's earlier login isn't in
  // it. The adapter on sdkHost outlives the restart and still holds bob for the automatic login.
  again->InitStart();
  lua = again;
  // The user arrives through LoginPanel.OnQuickSDKLogon, not through the callback given to
  // DoLogin, which is why the entry begins with "logon".
  MySDK::AutomaticLogin();
  EXPECT_EQ(Calls(), "logon,true,u-18,bob,tok-SECRET-2");
  EXPECT_FALSE(LogContains("tok-SECRET"));
}

TEST_F(MyQuickTest, AutomaticLoginWithoutAUserIsLogged) {
  BindAndInit();
  MySDK::AutomaticLogin();
  EXPECT_TRUE(engine.log().Contains("QuickSdk Automatic Login"));
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"QuickSdk Automatic Login failed, userinfo is null"});
  EXPECT_EQ(Calls(), "");
}

TEST_F(MyQuickTest, RoleReportsFollowTheDataTypeAndAnUnknownOneOnlyWarns) {
  BindAndInit();
  // Types 1, 2 and 3 map to Created, EnterGame and Updated in turn. Type 4 sends no report, so
  // four calls leave three reports and one warning.
  for (int type : {1, 2, 3, 4})
    Script("MySDK.SubmitGameRole('r1', 'hero', '12', 'z3', 'zone three', '50', 'guild', '2', '1700', '1800', " +
           std::to_string(type) + ")");
  ASSERT_EQ(sdk.roleReports().size(), 3u);
  EXPECT_EQ(sdk.roleReports()[0].first, RoleReport::Created);
  EXPECT_EQ(sdk.roleReports()[1].first, RoleReport::EnterGame);
  EXPECT_EQ(sdk.roleReports()[2].first, RoleReport::Updated);
  const auto& role = sdk.roleReports()[0].second;
  EXPECT_EQ(role.serverName, "zone three");
  EXPECT_EQ(role.serverId, "z3");
  EXPECT_EQ(role.roleLevel, "12");
  // Gender and friend list aren't among the script's arguments; the adapter fills in these fixed
  // values.
  EXPECT_EQ(role.gender, "男");
  EXPECT_EQ(role.friendList, "无");
  EXPECT_EQ(Lines(LogLevel::Warning),
            std::vector<std::string>{"quick submitLoginGameRole warning , invalid dataType:4"});
}

TEST_F(MyQuickTest, GenericAnswersAndPrivacyRefusalAreLoggedAndTheRefusalRestarts) {
  BindAndInit();
  sdk.EmitSucceed("pay");
  sdk.EmitFailed("share");
  // Agreement must leave the game running, so the facade is checked between the two privacy
  // answers. Only the refusal shuts it down.
  sdk.EmitPrivacyAgree();
  EXPECT_TRUE(AppFacade::HasInstance());
  sdk.EmitPrivacyRefuse();
  EXPECT_TRUE(engine.log().Contains("onSucceed:pay"));
  EXPECT_TRUE(engine.log().Contains("onFailed:share"));
  EXPECT_TRUE(engine.log().Contains("QuickSDK privace refuse."));
  EXPECT_FALSE(AppFacade::HasInstance());
}

TEST_F(MyQuickTest, ExitGoesThroughTheChannelAndItsConfirmationEndsTheGame) {
  BindAndInit();
  sdk.exitConfirms = true;
  Script("MySDK.DoExit()");
  EXPECT_FALSE(sdk.exitedGame()) << "the channel's dialog answers later";
  engine.Step();
  EXPECT_TRUE(sdk.exitedGame());
  EXPECT_EQ(Run(lua, "return MySDK.GetChannelName()").at(0).To<std::string>(), "desktop");
  EXPECT_EQ(Run(lua, "return MySDK.GetChanelID()").at(0).To<int>(), 1);
}

TEST_F(MyQuickTest, WithoutAnAdapterLoginReleasesTheCallbackAndLogoutRestarts) {
  // BindSDK was not called, so there is no adapter to take the login. The callback isn't run, not
  // even with false, and the record stays empty.
  Script("MySDK.DoLogin('1', 'url', '', onLogin)");
  EXPECT_EQ(Calls(), "");
  EXPECT_FALSE(Run(lua, "return MySDK.IsInitSuccessful()").at(0).To<bool>());
  EXPECT_EQ(Run(lua, "return MySDK.GetChannelName()").at(0).To<std::string>(), "");
  Script("MySDK.DoLogout()");
  EXPECT_FALSE(AppFacade::HasInstance());
}

TEST_F(MyQuickTest, WithoutAnAdapterExitQuitsTheApplication) {
  MySDK::DoExit();
  EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(MyQuickTest, ADestroyedAdapterIsNoLongerCalledByTheChannel) {
  BindAndInit();
  // Immediate destruction makes the adapter unregister as listener and clear the facade's pointer
  // before the next line, so later channel events have no stale object to reach.
  engine::Object::DestroyImmediate(sdkHost);
  EXPECT_EQ(sdk.listener(), nullptr);
  EXPECT_EQ(MySDK::sdkBase(), nullptr);
  sdk.EmitLoginSuccess(alice);  // reaches nobody
  EXPECT_EQ(MySDK::SdkKind(), 0);
}

}  // namespace

namespace {

TEST_F(MyQuickTest, TheStandInAnswersLoginsByItselfWhenToldTo) {
  struct Case {
    ChannelSdk::LoginOutcome outcome;
    const char* expected;
  };
  BindAndInit();
  // The cases share one adapter, so each login is accepted only because the answer before it
  // closed the last one. The step inside the loop is what delivers that answer.
  for (Case c : {Case{ChannelSdk::LoginOutcome::Succeed, "login,true,10001,player,stand-in-token"},
                 Case{ChannelSdk::LoginOutcome::Fail, "login,false,login failed"},
                 Case{ChannelSdk::LoginOutcome::Cancel, "login,false,login cancelled"}}) {
    SCOPED_TRACE(c.expected);
    Script("calls = {}");
    sdk.loginOutcome = c.outcome;
    Script("MySDK.DoLogin('1', 'url', '', onLogin)");
    EXPECT_EQ(Calls(), "") << "the answer comes on a later frame";
    engine.Step();
    EXPECT_EQ(Calls(), c.expected);
  }
  EXPECT_FALSE(LogContains("stand-in-token"));
}

}  // namespace
