// The registry of classes exposed to scripts: when it runs, and what the
// classes registered so far look like to scripts.

#include "game/framework/Base.h"
#include "game/update/AppView.h"
#include "game/update/GameManager.h"
#include "tests/game/scripting/ScriptingFixture.h"
#include "tests/support/ScriptTesting.h"

using namespace LuaFramework;
using engine::script::ScriptError;
using engine::script::ScriptValue;

namespace {

class LuaBinderTest : public testing_support::ScriptingFixture {
 protected:
  std::string ErrorOf(LuaManager* lua, const std::string& code) {
    return testing_support::ScriptErrorOf(*lua->GetLuaState(), code);
  }
};

TEST_F(LuaBinderTest, RegistrationRunsOnceWhenTheVmOpensBeforeMain) {
  WriteScript("Main.lua", "function Main() boundBeforeMain = type(LuaFramework.AppConst) == 'table' end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  EXPECT_EQ(Run(lua, "return boundBeforeMain"), std::vector<ScriptValue>{true});
  int lines = 0;
  for (const auto& t : engine.log().Texts()) lines += t.rfind("Register lua type cost time: ", 0) == 0;
  EXPECT_EQ(lines, 1) << "InitStart reuses the VM opened at creation";
}

TEST_F(LuaBinderTest, AppConstShowsFixedNumbersConstantsAndPathRoots) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    local A = LuaFramework.AppConst
    return A.DebugMode, A.LuaBundleMode, A.TimerInterval, A.GameFrameRate, A.AppName, A.ExtName, A.RetargetFile,
           A.RetargetKey, A.SubPath, A.AppDataPath, A.AppDataUrl, A.AppContentPath, A.PubVer, A.WebUrl, A.logFlag)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{1, 0, 1, 30, "417", ".assetbundle", "retarget", "downloads", "Android",
                                         AppConst::AppDataPath(), AppConst::AppDataUrl(), AppConst::AppContentPath(),
                                         "1.00", nullptr, true}));
  EXPECT_FALSE(AppConst::DebugMode) << "scripts see 1 although the native constant is false";
  for (const char* name : {"DebugMode", "AppName", "SubPath", "AppDataPath"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf(lua, std::string("LuaFramework.AppConst.") + name + " = 'x'"),
              std::string("LuaFramework.AppConst.") + name + " is read-only");
  }
}

TEST_F(LuaBinderTest, SettingsWrittenByScriptsAreWhatNativeCodeReads) {
  LuaManager* lua = AddLuaManager();
  Run(lua, R"(
    local A = LuaFramework.AppConst
    A.WebUrl = 'http://content.example/'
    A.CheckUrl = 'http://check.example/417/'
    A.PubVer = '2.00'
    A.logFlag = false
    A.needUpdate = false
    A.AppStoreCheck = true
    A.Abp = true
    A.CenterUrl = 'center'
    A.DeclareUrl = 'declare')");
  EXPECT_EQ(AppConst::WebUrl(), "http://content.example/");
  EXPECT_EQ(AppConst::CheckUrl(), "http://check.example/417/");
  EXPECT_EQ(AppConst::PubVer(), "2.00");
  EXPECT_FALSE(AppConst::logFlag());
  EXPECT_FALSE(AppConst::needUpdate());
  EXPECT_TRUE(AppConst::AppStoreCheck());
  EXPECT_TRUE(AppConst::Abp());
  EXPECT_EQ(AppConst::CenterUrl(), "center");
  EXPECT_EQ(AppConst::DeclareUrl(), "declare");
  Run(lua, "LuaFramework.AppConst.WebUrl = nil");
  EXPECT_EQ(AppConst::WebUrl(), std::nullopt);
  EXPECT_EQ(ErrorOf(lua, "LuaFramework.AppConst.logFlag = 'no'"), "invalid value for LuaFramework.AppConst.logFlag");
}

TEST_F(LuaBinderTest, FrameworkClassesAreEngineComponentsThatCompareAndPrint) {
  LuaManager* lua = AddLuaManager();
  host->AddComponent<GameManager>();
  engine::GameObject* panel = engine::GameObject::Create("LoadingPanel");
  panel->AddComponent<AppView>();
  auto r = Run(lua, R"(
    local host = Engine.GameObject.Find('GameManager')
    local mgr, game = host:GetComponent('LuaManager'), host:GetComponent('GameManager')
    local view = Engine.GameObject.Find('LoadingPanel'):GetComponent('AppView')
    view:OnMessage('UpdateMessage', 'text')
    view:OnMessage('UpdateExtract')
    return tostring(game), game == host:GetComponent('GameManager'), game == mgr, mgr.enabled, tostring(view),
           type(LuaFramework.GameManager), type(Manager), type(View), type(Base), mgr.gameObject == host)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{"GameManager (GameManager)", true, false, true, "LoadingPanel (AppView)",
                                         "table", "table", "table", "table", true}));
}

class LuaBinderIosTest : public testing_support::ScriptingFixture {
 protected:
  static engine::DeviceSettings Ios() {
    engine::DeviceSettings d;
    d.platform = engine::RuntimePlatform::IPhonePlayer;
    return d;
  }
  LuaBinderIosTest() : ScriptingFixture(Ios()) {}
};

TEST_F(LuaBinderIosTest, PathRootsFollowThePlatform) {
  LuaManager* lua = AddLuaManager();
  EXPECT_EQ(Run(lua, "return LuaFramework.AppConst.SubPath, LuaFramework.AppConst.AppContentUrl"),
            (std::vector<ScriptValue>{"iOS", "file://" + AppConst::AppContentPath()}));
}

class LuaBinderDesktopTest : public testing_support::ScriptingFixture {
 protected:
  static engine::DeviceSettings Desktop() {
    engine::DeviceSettings d;
    d.platform = engine::RuntimePlatform::LinuxPlayer;
    return d;
  }
  LuaBinderDesktopTest() : ScriptingFixture(Desktop()) {}
};

TEST_F(LuaBinderDesktopTest, PathRootsAreAbsentOnAnotherPlatform) {
  LuaManager* lua = AddLuaManager();
  EXPECT_EQ(Run(lua, "return LuaFramework.AppConst.SubPath, LuaFramework.AppConst.AppDataPath"),
            (std::vector<ScriptValue>{nullptr, nullptr}));
}

}  // namespace
