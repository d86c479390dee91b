/*
 * Boots small JSON scenes in a test engine and checks what the start-up sequence leaves behind:
 * its log lines, the components on the GameManager object and the state of the facade. Boot loads
 * a scene whose GlobalGenerator sets the sequence off during the load, and StartupLines picks that
 * sequence's lines out of the log. Two tests create a GameManager object first, which keeps
 * GlobalGenerator from starting anything but doesn't stop Main. The facade is shared by the whole
 * process, so the fixture shuts it down after each test.
 */
#include "engine/core/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/framework/Restart.h"
#include "game/scripting/LuaManager.h"
#include "game/startup/StartUpCommand.h"
#include "game/update/AppView.h"
#include "game/update/GameManager.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace LuaFramework;
using engine::GameObject;
using testing_support::TestEngine;

namespace {

// Without the loading panel an object named "Other" takes its place, so Canvas and Windows are
// still found and only the panel lookup fails. In that case withAppView has no effect.
std::string BootScene(bool withLoadingPanel, bool withAppView) {
  std::string panel = withLoadingPanel
                          ? std::string(R"({"name": "LoadingPanel", "components": [)") +
                                (withAppView ? R"({"type": "AppView"})" : "") + R"(], "children": [{"name": "Desc"}]})"
                          : std::string(R"({"name": "Other"})");
  return R"({"name": "Boot", "objects": [
    {"name": "Canvas", "tag": "Canvas", "children": [
      {"name": "Windows", "tag": "Windows", "children": [)" +
         panel + R"(]}]},
    {"name": "Bootstrap", "components": [{"type": "GlobalGenerator"}]}]})";
}

class StartUpCommandTest : public ::testing::Test {
 protected:
  // The types are registered first because the scene names its components by type. The loader
  // lambda owns a copy of the scene text, as a restart loads the scene again after this call has
  // returned.
  void Boot(const std::string& scene) {
    RegisterGameTypes();
    engine->scenes().SetBuildScenes({{"Boot", [scene] { return std::optional<std::string>(scene); }}});
    ASSERT_TRUE(engine->scenes().LoadSceneNow(0));
  }
  std::vector<std::string> StartupLines() {
    std::vector<std::string> lines;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Texts are taken at every level, so error lines with the prefix count too.
    for (auto& t : engine.log().Texts())
      if (t.rfind("[STARTUP_UI] StartUpCommand", 0) == 0) lines.push_back(t);
    return lines;
  }
  // A destructor body runs before the members are destroyed, so the facade is shut down while the
  // engine still exists.
  ~StartUpCommandTest() override { AppFacade::Shutdown(); }
  TestEngine engine;
};

TEST_F(StartUpCommandTest, TheSequenceLogsItsLookupsAttachesTheViewAndRegistersManagersInOrder) {
  Boot(BootScene(true, false));
  // The component list is logged before the view is attached, so it names only Transform; the
  // AppView itself is checked further down.
  EXPECT_EQ(StartupLines(),
            (std::vector<std::string>{
                "[STARTUP_UI] StartUpCommand.Execute begin scene:Boot",
                "[STARTUP_UI] StartUpCommand.Find canvas:True windows:True loadingByName:True loadingByPath:True",
                "[STARTUP_UI] StartUpCommand.Add AppView target:Canvas/Windows/LoadingPanel active:True "
                "activeInHierarchy:True parent:Canvas/Windows components:Transform",
                "[STARTUP_UI] StartUpCommand.Execute end",
            }));
  GameObject* host = GameObject::Find("GameManager");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->ComponentList(),
            "Transform,LuaManager,PanelManager,MusicManager,AudioSource,NetworkManager,ResourceManager,GameManager");
  EXPECT_NE(GameObject::Find("Canvas/Windows/LoadingPanel")->GetComponent<AppView>(), nullptr);
  EXPECT_EQ(AppFacade::Instance().GetManager<GameManager>(ManagerName::Game), host->GetComponent<GameManager>());
  EXPECT_TRUE(AppFacade::Instance().HasCommand("DispatchMessage"));
  // The StartUp command is gone once it has run, while DispatchMessage stays registered.
  EXPECT_FALSE(AppFacade::Instance().HasCommand("StartUp"));
  EXPECT_NE(GameObject::Find("MySDK"), nullptr);
}

TEST_F(StartUpCommandTest, AScriptVMThatFailsToBuildIsLoggedAndTheLaterManagersStillRegister) {
  LuaManager::AddBindings([](engine::script::ScriptVM&) { throw std::runtime_error("binding broke"); });
  // Bindings outlive the test, so they are cleared by a destructor, which also runs when a failed
  // ASSERT returns early. Left in place, the throwing binding would break the VM of later tests.
  struct ClearAfter {
    ~ClearAfter() { LuaManager::ClearBindings(); }
  } clear;
  Boot(BootScene(true, false));
  EXPECT_EQ(StartupLines().back(), "[STARTUP_UI] StartUpCommand.Execute end");
  GameObject* host = GameObject::Find("GameManager");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->ComponentList(),
            "Transform,LuaManager,PanelManager,MusicManager,AudioSource,NetworkManager,ResourceManager,GameManager");
  // Asking for the common base type lets one loop check managers of different classes. The script
  // manager is still expected, as its component exists even though its VM failed.
  for (const char* name : {ManagerName::Lua, ManagerName::Panel, ManagerName::Music, ManagerName::Network,
                           ManagerName::Resource, ManagerName::Game})
    EXPECT_NE(AppFacade::Instance().GetManager<engine::Component>(name), nullptr) << name;
  EXPECT_TRUE(engine.log().ContainsPrefix("LuaManager init failed at Awake"));
  EXPECT_TRUE(engine.log().Contains("LuaManager.Awake failed on 'GameManager': binding broke"));
  engine.Step(3);  // frames go on with the VM missing
}

TEST_F(StartUpCommandTest, AnExistingLoadingViewIsNotAddedTwice) {
  Boot(BootScene(true, true));
  auto lines = StartupLines();
  // The usual four lines plus the one that reports the skipped view.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2],
            "[STARTUP_UI] StartUpCommand.Add AppView target:Canvas/Windows/LoadingPanel active:True "
            "activeInHierarchy:True parent:Canvas/Windows components:Transform,AppView");
  EXPECT_EQ(lines[3], "[STARTUP_UI] StartUpCommand skip Add AppView: component already exists");
  EXPECT_EQ(GameObject::Find("LoadingPanel")->GetComponents<AppView>().size(), 1u);
}

TEST_F(StartUpCommandTest, AMissingLoadingPanelIsLoggedAndStartupGoesOn) {
  Boot(BootScene(false, false));
  auto lines = StartupLines();
  // Begin, find, failed and end: the error takes the place of the line about adding the view, and
  // the sequence still reaches its end.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1],
            "[STARTUP_UI] StartUpCommand.Find canvas:True windows:True loadingByName:False loadingByPath:False");
  EXPECT_EQ(engine.log().Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"[STARTUP_UI] StartUpCommand failed: LoadingPanel not found by name"}));
  EXPECT_NE(GameObject::Find("GameManager")->GetComponent<GameManager>(), nullptr);
}

TEST_F(StartUpCommandTest, ABootstrapFindingAGameManagerObjectStartsNothing) {
  RegisterGameTypes();
  // This object has to exist before the bootstrap is instantiated, since GlobalGenerator takes it
  // as a sign not to start. The StartUp command is then still registered, because nothing has used
  // it up.
  GameObject::Create("GameManager");
  engine::SceneLoader::Instantiate(
      nlohmann::json::parse(R"({"name": "B", "components": [{"type": "GlobalGenerator"}]})"));
  EXPECT_TRUE(StartupLines().empty());
  EXPECT_TRUE(AppFacade::Instance().HasCommand("StartUp"));
}

TEST_F(StartUpCommandTest, TheMainBootstrapStartsTheFacadeOnItsFirstFrame) {
  RegisterGameTypes();
  GameObject::Create("GameManager");
  engine::SceneLoader::Instantiate(nlohmann::json::parse(R"({"name": "B", "components": [{"type": "Main"}]})"));
  EXPECT_TRUE(StartupLines().empty());
  engine.Step();
  // This scene has no loading panel, so the four lines are those of the failing lookup. The
  // vanished StartUp command shows that the sequence ran.
  EXPECT_EQ(StartupLines().size(), 4u);
  EXPECT_FALSE(AppFacade::Instance().HasCommand("StartUp"));
}

TEST_F(StartUpCommandTest, ObjectPathsAndComponentListsUseTheirPlaceholders) {
  EXPECT_EQ(StartUpCommand::ObjectPath(nullptr), "<null>");
  EXPECT_EQ(StartUpCommand::ComponentList(nullptr), "<null>");
  RegisterGameTypes();
  // "Gone" isn't a registered type. Its slot is kept, so the placeholder appears between the two
  // real components in their order.
  GameObject* go = engine::SceneLoader::Instantiate(
      nlohmann::json::parse(R"({"name": "X", "components": [{"type": "Gone"}, {"type": "AppView"}]})"), nullptr,
      nullptr);
  EXPECT_EQ(StartUpCommand::ComponentList(go), "Transform,<missing>,AppView");
}

TEST_F(StartUpCommandTest, RestartShutsTheFacadeDownAndRebuildsFromTheReloadedFirstScene) {
  Boot(BootScene(true, false));
  // These references turn false when their objects are destroyed, so they can be tested after the
  // reload, where raw pointers would dangle.
  engine::Ref<GameObject> oldHost(GameObject::Find("GameManager"));
  engine::Ref<LuaManager> oldLua(oldHost->GetComponent<LuaManager>());
  RestartApplication();
  // The shutdown takes effect at once, but the scene is rebuilt only in the next step. In between,
  // the facade has no script manager.
  EXPECT_EQ(AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua), nullptr);
  engine.Step();
  EXPECT_FALSE(oldHost);
  EXPECT_FALSE(oldLua);
  GameObject* newHost = GameObject::Find("GameManager");
  ASSERT_NE(newHost, nullptr);
  EXPECT_EQ(AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua), newHost->GetComponent<LuaManager>());
  // The log isn't cleared between the runs: four lines from the first start and four from the
  // second.
  EXPECT_EQ(StartupLines().size(), 8u);
}

}  // namespace
