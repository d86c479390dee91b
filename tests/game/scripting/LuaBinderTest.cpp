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

// Every script call here goes through a LuaManager that the test adds itself, since classes are
// bound when its VM opens. ErrorOf runs the code on that manager's Lua state and hands back the
// error text, so a test can compare the whole message.
class LuaBinderTest : public testing_support::ScriptingFixture {
 protected:
  std::string ErrorOf(LuaManager* lua, const std::string& code) {
    return testing_support::ScriptErrorOf(*lua->GetLuaState(), code);
  }
};

// Main.lua is written before the manager is added, and its Main records whether
// LuaFramework.AppConst is already a table at that moment. A true value read back afterwards
// proves that the classes were bound before Main ran, which reading AppConst from the test alone
// could not show.
TEST_F(LuaBinderTest, RegistrationRunsOnceWhenTheVmOpensBeforeMain) {
  WriteScript("Main.lua", "function Main() boundBeforeMain = type(LuaFramework.AppConst) == 'table' end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  EXPECT_EQ(Run(lua, "return boundBeforeMain"), std::vector<ScriptValue>{true});
  int lines = 0;
  // rfind with position 0 can match at the start of the text alone, so this is a prefix test. The
  // time that follows the prefix varies and is ignored, and the bool adds 0 or 1 to the count.
  for (const auto& t : engine.log().Texts()) lines += t.rfind("Register lua type cost time: ", 0) == 0;
  EXPECT_EQ(lines, 1) << "InitStart reuses the VM opened at creation";
}

TEST_F(LuaBinderTest, AppConstShowsFixedNumbersConstantsAndPathRoots) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    local A = LuaFramework.AppConst
    return A.DebugMode, A.LuaBundleMode, A.TimerInterval, A.GameFrameRate, A.AppName, A.ExtName, A.RetargetFile,
           A.RetargetKey, A.SubPath, A.AppDataPath, A.AppDataUrl, A.AppContentPath, A.PubVer, A.WebUrl, A.logFlag)");
  // The values come back in the order of the return statement above. The three paths are asked
  // from AppConst because they depend on the machine, and nullptr stands for nil, the state of
  // WebUrl before a script sets it.
  EXPECT_EQ(r, (std::vector<ScriptValue>{1, 0, 1, 30, "417", ".assetbundle", "retarget", "downloads", "Android",
                                         AppConst::AppDataPath(), AppConst::AppDataUrl(), AppConst::AppContentPath(),
                                         "1.00", nullptr, true}));
  EXPECT_FALSE(AppConst::DebugMode) << "scripts see 1 although the native constant is false";
  // The four names cover a number, a string, a platform value and a path. Assigning to one must
  // raise an error that carries the full dotted name, not be silently ignored.
  for (const char* name : {"DebugMode", "AppName", "SubPath", "AppDataPath"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf(lua, std::string("LuaFramework.AppConst.") + name + " = 'x'"),
              std::string("LuaFramework.AppConst.") + name + " is read-only");
  }
}

// Each row assigns a field from Lua and then reads it through the native accessor, so a binding
// that kept its own copy on the script side would fail.
TEST_F(LuaBinderTest, SettingsWrittenByScriptsAreWhatNativeCodeReads) {
  LuaManager* lua = AddLuaManager();
  struct Case {
    const char* field;
    const char* script;  // the value as scripts write it
    // A lambda without captures converts to this plain function pointer. The read therefore
    // happens when the loop calls it, after the script has written, and not while the table is
    // being built.
    ScriptValue (*native)();
    ScriptValue expected;
  } cases[] = {
      {"WebUrl", "'http://content.example/'", [] { return ScriptValue(AppConst::WebUrl()); },
       "http://content.example/"},
      {"WebUrl", "nil", [] { return ScriptValue(AppConst::WebUrl()); }, nullptr},
      {"CheckUrl", "'http://check.example/417/'", [] { return ScriptValue(AppConst::CheckUrl()); },
       "http://check.example/417/"},
      {"PubVer", "'2.00'", [] { return ScriptValue(AppConst::PubVer()); }, "2.00"},
      {"logFlag", "false", [] { return ScriptValue(AppConst::logFlag()); }, false},
      {"needUpdate", "false", [] { return ScriptValue(AppConst::needUpdate()); }, false},
      {"AppStoreCheck", "true", [] { return ScriptValue(AppConst::AppStoreCheck()); }, true},
      {"Abp", "true", [] { return ScriptValue(AppConst::Abp()); }, true},
      {"CenterUrl", "'center'", [] { return ScriptValue(AppConst::CenterUrl()); }, "center"},
      {"DeclareUrl", "'declare'", [] { return ScriptValue(AppConst::DeclareUrl()); }, "declare"},
  };
  // Rows run in order on one VM. The second WebUrl row relies on this: it shows that nil clears
  // the address set by the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.script);
    Run(lua, std::string("LuaFramework.AppConst.") + c.field + " = " + c.script);
    EXPECT_EQ(c.native(), c.expected);
  }
  // A string is refused for a boolean setting with an error, not converted by Lua's rule that any
  // string counts as true.
  EXPECT_EQ(ErrorOf(lua, "LuaFramework.AppConst.logFlag = 'no'"), "invalid value for LuaFramework.AppConst.logFlag");
}

// Two lookups of one component must compare equal in Lua, while two different components of the
// same object must not. Printing gives the object's name and then the class in brackets, as in
// "LoadingPanel (AppView)". The OnMessage calls, one with a body and one without, must simply not
// raise an error.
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

// On a row with pathRoots false the two last strings are null. They may be read only after testing
// pathRoots, since joining a null pointer to a std::string is undefined.
struct PlatformCase {
  const char* name;
  engine::RuntimePlatform platform;
  bool pathRoots;
  const char* subPath;
  const char* contentScheme;
};

class LuaBinderPlatformTest : public testing_support::ScriptingFixture,
                              public ::testing::WithParamInterface<PlatformCase> {
 protected:
  static engine::DeviceSettings On(engine::RuntimePlatform platform) {
    engine::DeviceSettings d;
    d.platform = platform;
    return d;
  }
  // The platform has to reach the base constructor, because the fixture takes its device settings
  // there. On is static and GetParam is too, so both can be used before this object is complete.
  LuaBinderPlatformTest() : ScriptingFixture(On(GetParam().platform)) {}
};

TEST_P(LuaBinderPlatformTest, PathRootsFollowThePlatformAndAreAbsentElsewhere) {
  const PlatformCase& c = GetParam();
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, "local A = LuaFramework.AppConst return A.SubPath, A.AppContentUrl, A.AppDataPath");
  if (c.pathRoots)
    EXPECT_EQ(r, (std::vector<ScriptValue>{c.subPath, c.contentScheme + AppConst::AppContentPath(),
                                           AppConst::AppDataPath()}));
  else
    EXPECT_EQ(r, (std::vector<ScriptValue>{nullptr, nullptr, nullptr}));
}

// The last argument turns the row's name into the test's suffix, so a failure reads Android, iOS
// or Linux and not an index. GoogleTest accepts only letters, digits and underscores there, and
// the names must differ.
INSTANTIATE_TEST_SUITE_P(
    Platforms, LuaBinderPlatformTest,
    ::testing::Values(PlatformCase{"Android", engine::RuntimePlatform::Android, true, "Android", "jar:file://"},
                      PlatformCase{"iOS", engine::RuntimePlatform::Ios, true, "iOS", "file://"},
                      PlatformCase{"Linux", engine::RuntimePlatform::Linux, false, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
