// The script VM manager with real scripts on an emulated device: creation,
// InitStart and Main, the script directories, lookups, the engine hooks,
// Close and the recreation of the VM.

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/script/FrameBeat.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <stdexcept>

using namespace LuaFramework;
using engine::GameObject;
using engine::LogLevel;
using engine::script::ScriptError;
using engine::script::ScriptValue;

namespace {

// Runs real scripts through the manager from creation to shutdown. Creating the component opens
// and binds a VM, InitStart runs Main.lua, looks up the engine hooks and attaches the frame beats,
// and Close gives all of that back; a later InitStart starts over with a new VM. Tests write their
// scripts to the device's folders before InitStart, then observe the result through script
// globals, the log and the VM's reference count. Several of them check that the manager stays
// quiet and harmless when it has no VM.
class LuaManagerTest : public testing_support::ScriptingFixture {
 protected:
  int CountLines(const std::string& prefix) {
    int n = 0;
    for (const auto& t : engine.log().Texts())
      if (t.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

TEST_F(LuaManagerTest, CreatingTheManagerOpensAndBindsTheVmBeforeAnyScriptRuns) {
  LuaManager* lua = AddLuaManager();
  ASSERT_NE(lua->GetLuaState(), nullptr);
  EXPECT_EQ(CountLines("Register lua type cost time: "), 1);
  // Binding must leave the script stack as it found it, with nothing on it.
  EXPECT_EQ(lua->GetLuaState()->top(), 0);
  // UpdateBeat is still nil because it comes with InitStart, not with the creation of the VM.
  EXPECT_EQ(Run(lua, "return type(LuaFramework.LuaManager), type(require 'cjson.safe'), type(Main), type(UpdateBeat)"),
            (std::vector<ScriptValue>{"table", "table", "nil", "nil"}))
      << "bound and libraries open, but no script has run";
}

TEST_F(LuaManagerTest, InitStartRunsMainAndAttachesTheFrameBeats) {
  WriteScript("Main.lua", R"(
    function Main()
      started = true
      UpdateBeat:Add(function() frames = (frames or 0) + 1 end)
    end)");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  EXPECT_EQ(Run(lua, "return started"), std::vector<ScriptValue>{true});
  EXPECT_NE(host->GetComponent<engine::script::FrameBeat>(), nullptr);
  // The function added in Main runs once per frame, so two frames give 2.
  engine.Step(2);
  EXPECT_EQ(Run(lua, "return frames"), std::vector<ScriptValue>{2});
}

TEST_F(LuaManagerTest, TheScriptDirectoryComesFirstThenTheFolderTheResourceUpdateWrites) {
  std::string data = engine::Application::persistentDataPath();
  EXPECT_EQ(LuaManager::ScriptDirectories(), (std::vector<std::string>{data + "/Android/Lua64", data + "/Lua64"}));
  WriteFileUnder(data, "Lua64/Main.lua", "require 'Game/Logic' function Main() end");
  WriteFileUnder(data, "Lua64/Game/Logic.lua", "from = 'update folder'");
  // Shared exists in both folders and Logic just in the update folder. This shows both rules at
  // once: the script directory wins, and the other folder fills the gaps.
  WriteFileUnder(data, "Lua64/Game/Shared.lua", "shared = 'update folder'");
  WriteScript("Game/Shared.lua", "shared = 'script directory'");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // The dotted module name leads to the same file as Game/Shared.lua.
  EXPECT_EQ(Run(lua, "require 'Game.Shared' return from, shared"),
            (std::vector<ScriptValue>{"update folder", "script directory"}));
  WriteFileUnder(data, "Lua32/Game/Only32.lua", "return 1");
  EXPECT_FALSE(lua->GetLuaState()->FindFile("Game/Only32")) << "a 64-bit process never reads Lua32";
}

// The same fixture on a device with a 32-bit word size, which decides the folder names.
class LuaManager32Test : public testing_support::ScriptingFixture {
 protected:
  static engine::DeviceSettings Device32() {
    engine::DeviceSettings d;
    d.wordSize = 32;
    return d;
  }
  LuaManager32Test() : ScriptingFixture(Device32()) {}
};

TEST_F(LuaManager32Test, AThirtyTwoBitProcessUsesTheLua32Folders) {
  std::string data = engine::Application::persistentDataPath();
  EXPECT_EQ(LuaManager::ScriptDirectories(), (std::vector<std::string>{data + "/Android/Lua32", data + "/Lua32"}));
  // Both folders hold a Main.lua, so the value of bits tells which one was run.
  WriteFileUnder(data, "Lua32/Main.lua", "function Main() bits = 32 end");
  WriteFileUnder(data, "Lua64/Main.lua", "function Main() bits = 64 end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  EXPECT_EQ(Run(lua, "return bits"), std::vector<ScriptValue>{32});
}

TEST_F(LuaManagerTest, AMissingMainIsLoggedAndNothingIsCalled) {
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // The order of the lines shows that the hooks are looked up before Main is called.
  EXPECT_EQ(Lines(LogLevel::Warning),
            (std::vector<std::string>{"Lua function OnLevelWasLoaded not found",
                                      "Lua function OnApplicationPause not found", "Lua function Main not found"}));
}

TEST_F(LuaManagerTest, AScriptErrorInMainReachesTheCallerOfInitStartWithItsTraceback) {
  WriteScript("Main.lua", "function Main()\n  local t = nil\n  return t.field\nend");
  LuaManager* lua = AddLuaManager();
  try {
    lua->InitStart();
    FAIL() << "no exception";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), "Main.lua:3: attempt to index local 't' (a nil value)");
    EXPECT_EQ(e.traceback(), "stack traceback:\n\tMain.lua:3: in function <Main.lua:1>");
  }
}

TEST_F(LuaManagerTest, LookupsLogTheirMissesAndAnswerNothingOnceTheVmIsGone) {
  WriteScript("Main.lua", "Game = {} function Main() end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // This Main.lua defines no hooks, so InitStart has already logged warnings that would upset the
  // exact comparison below.
  engine.log().Clear();
  EXPECT_FALSE(lua->CallFunction("Game.OnInitOK", {}));
  EXPECT_FALSE(lua->GetFunction("Game.OnInitOK"));
  EXPECT_TRUE(lua->GetTable("Game"));
  // Both ways of asking for a missing function log the same line, and the successful table lookup
  // adds none.
  EXPECT_EQ(Lines(LogLevel::Warning),
            (std::vector<std::string>{"Lua function Game.OnInitOK not found", "Lua function Game.OnInitOK not found"}));

  lua->Close();
  engine.log().Clear();
  EXPECT_EQ(lua->GetLuaState(), nullptr);
  EXPECT_FALSE(lua->CallFunction("Game.OnInitOK", {}));
  EXPECT_FALSE(lua->GetFunction("Game.OnInitOK"));
  EXPECT_FALSE(lua->GetTable("Game"));
  // Without a VM these calls return without effect, and the empty log below shows that they do not
  // even warn.
  EXPECT_NO_THROW(lua->DoFile("Main"));
  EXPECT_NO_THROW(lua->LuaGC());
  EXPECT_TRUE(engine.log().Texts().empty());
}

TEST_F(LuaManagerTest, QuittingBeforeInitStartFindsNoQuitFunctionAndLogsNothing) {
  AddLuaManager();
  // Clearing comes after creation, so anything left in the log at the end stems from the shutdown.
  engine.log().Clear();
  engine->Shutdown();
  EXPECT_TRUE(Lines(LogLevel::Warning).empty());
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

TEST_F(LuaManagerTest, QuitReachesTheScriptsAfterInitStartButNotAfterClose) {
  WriteScript("Main.lua", "function Main() end function OnApplicationQuit() print('quit called') end");
  struct Case {
    bool close;
    bool called;
  } cases[] = {{false, true}, {true, false}};
  // Shutting an engine down ends its use, so every case gets an engine of its own. The script is
  // written again after the switch because the new device has its own folders.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.close);
    testing_support::TestEngine local;
    LuaConst::ResetForNewDevice();
    WriteScript("Main.lua", "function Main() end function OnApplicationQuit() print('quit called') end");
    AppFacade::Shutdown();
    GameObject::Create("GameManager");
    LuaManager* lua = AddLuaManager();
    lua->InitStart();
    // Close gives up the VM before the shutdown, so there is no longer a script function to call.
    if (c.close) lua->Close();
    local->Shutdown();
    EXPECT_EQ(local.log().Contains("quit called"), c.called);
  }
}

TEST_F(LuaManagerTest, PauseAndSceneLoadsReachTheScriptsWithTheirArguments) {
  WriteScript("Main.lua", R"(
    function Main() end
    function OnApplicationPause(paused) print('pause ' .. tostring(paused)) end
    function OnLevelWasLoaded(index) print('level ' .. index) end)");
  // Loading a scene would otherwise destroy the host object, and the manager with it.
  engine->scenes().DontDestroyOnLoad(host);
  // Builds a scene from a small JSON text. The name is captured by value as a pointer to a string
  // literal, which stays valid for as long as the loader keeps the lambda.
  auto scene = [](const char* name) {
    return engine::BuildScene{
        name,
        [name] { return std::optional<std::string>(std::string(R"({"name": ")") + name + R"(", "objects": []})"); }};
  };
  engine->scenes().SetBuildScenes({scene("Boot"), scene("Battle")});
  LuaManager* lua = AddLuaManager();
  // Index 1 is Battle, the second entry. The load happens once before InitStart and once after,
  // and just the second may print.
  ASSERT_TRUE(engine->scenes().LoadSceneNow(1));
  EXPECT_FALSE(engine.log().Contains("level 1")) << "before InitStart the hook is absent";
  lua->InitStart();
  engine->SetPaused(true);
  engine->SetPaused(false);
  ASSERT_TRUE(engine->scenes().LoadSceneNow(1));
  EXPECT_TRUE(engine.log().Contains("pause true"));
  EXPECT_TRUE(engine.log().Contains("pause false"));
  EXPECT_TRUE(engine.log().Contains("level 1"));
}

TEST_F(LuaManagerTest, AScriptErrorInAnEngineHookIsLoggedInsteadOfEndingTheFrame) {
  WriteScript("Main.lua", "function Main() end function OnApplicationPause() error('pause failed') end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // The engine calls hooks in the middle of its own work, so their errors are logged, unlike an
  // error in Main, which reaches the caller of InitStart.
  EXPECT_NO_THROW(engine->SetPaused(true));
  auto errors = Lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // Just the start is compared, so that whatever follows the message may vary.
  EXPECT_EQ(errors[0].rfind("LuaManager.OnAppPause: Main.lua:1: pause failed", 0), 0u) << errors[0];
}

TEST_F(LuaManagerTest, CloseReleasesEveryReferenceAndStopsTheBeats) {
  WriteScript("Main.lua", R"(
    function Main() UpdateBeat:Add(function() print('beat') end) end
    function OnLevelWasLoaded() end
    function OnApplicationPause() end)");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  EXPECT_EQ(lua->GetLuaState()->liveReferences(), 4u) << "two hooks and two beat functions";
  lua->Close();
  // The VM reports references still held when it closes, so a missing line means that the hooks
  // and beat functions were released first.
  EXPECT_FALSE(engine.log().ContainsPrefix("Script VM closed with")) << "nothing was left held";
  engine.log().Clear();
  // Frames after Close must not reach the old beat function, whose VM is gone.
  engine.Step(2);
  EXPECT_FALSE(engine.log().Contains("beat"));
  EXPECT_EQ(host->GetComponent<engine::script::FrameBeat>(), nullptr);
}

TEST_F(LuaManagerTest, InitStartAfterCloseBuildsANewVmAndNamesItsStageInFailures) {
  WriteScript("Main.lua", "function Main() generation = (generation or 0) + 1 end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  lua->Close();
  // Bindings run when a VM is created. Close has removed the first VM, so InitStart has to build
  // another one and meets the failure.
  LuaManager::AddBindings([](engine::script::ScriptVM&) { throw std::runtime_error("binding failed"); });
  EXPECT_THROW(lua->InitStart(), std::runtime_error);
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"LuaManager init failed at InitStart, luaResDir:" +
                                                             LuaConst::luaResDir() + ", error:binding failed"});
  // The partly built VM is not kept, so the next InitStart starts from nothing.
  EXPECT_EQ(lua->GetLuaState(), nullptr);
  // Without this the throwing binding would run again and the retry would fail too.
  LuaManager::ClearBindings();
  lua->InitStart();
  EXPECT_EQ(Run(lua, "return generation"), std::vector<ScriptValue>{1}) << "a fresh VM ran Main once";
  // One line comes from the first creation and one from the retry; the failed attempt does not get
  // as far as logging its own.
  EXPECT_EQ(CountLines("Register lua type cost time: "), 2);
}

TEST_F(LuaManagerTest, AFailingCreationAtAwakeIsLoggedAndLeavesTheManagerWithoutAVm) {
  // Added before the manager exists, because adding the component already creates the VM.
  LuaManager::AddBindings([](engine::script::ScriptVM&) { throw std::runtime_error("no memory"); });
  LuaManager* lua = AddLuaManager();  // the engine contains what Awake throws
  ASSERT_NE(lua, nullptr);
  EXPECT_EQ(lua->GetLuaState(), nullptr);
  // The manager logs the failure with its stage and passes the exception on, and the engine then
  // logs it a second time with the object's name.
  EXPECT_EQ(Lines(LogLevel::Error), (std::vector<std::string>{"LuaManager init failed at Awake, luaResDir:" +
                                                                  LuaConst::luaResDir() + ", error:no memory",
                                                              "LuaManager.Awake failed on 'GameManager': no memory"}));
}

TEST_F(LuaManagerTest, ScriptsReachTheManagersOperations) {
  WriteScript("Main.lua", R"(
    Game = {}
    function Game.Add(a, b) return a + b end
    function Main() end)");
  WriteScript("Extra.lua", "extra = 'loaded'");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // CallFunction hands its results back as a list, hence sum[1], while the value from GetFunction
  // can be called directly. The table from GetTable is the script's own and not a copy, as the
  // comparison shows.
  auto r = Run(lua, R"(
    local mgr = Engine.GameObject.Find('GameManager'):GetComponent('LuaManager')
    mgr:DoFile('Extra')
    local sum = mgr:CallFunction('Game.Add', 2, 3)
    mgr:LuaGC()
    return sum[1], mgr:GetFunction('Game.Add')(1, 1), mgr:GetTable('Game') == Game, extra,
           type(mgr:GetLuaState()), tostring(mgr), mgr:CallFunction('Game.Missing'))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{5, 2, true, "loaded", "userdata", "GameManager (LuaManager)", nullptr}));
}

TEST_F(LuaManagerTest, AScriptMayCloseTheManagersVmWhileItRuns) {
  // Main closes the VM it is running in. The VM has to last until that call returns, or the print
  // after Close would run on freed memory.
  WriteScript("Main.lua", R"(
    function Main()
      Engine.GameObject.Find('GameManager'):GetComponent('LuaManager'):Close()
      print('still running')
    end)");
  LuaManager* lua = AddLuaManager();
  EXPECT_NO_THROW(lua->InitStart());
  EXPECT_TRUE(engine.log().Contains("still running"));
  EXPECT_EQ(lua->GetLuaState(), nullptr);
  EXPECT_EQ(host->GetComponent<engine::script::FrameBeat>(), nullptr);
  // One more frame shows that nothing still tries to use the closed VM.
  engine.Step();
}

TEST_F(LuaManagerTest, LuaGCCollectsUnreachableScriptData) {
  LuaManager* lua = AddLuaManager();
  Run(lua, "junk = {} for i = 1, 20000 do junk[i] = {i} end");
  // Measured while the 20000 small tables are still reachable, so it is the high mark for the
  // comparison after the collection.
  size_t full = lua->GetLuaState()->memoryBytes();
  Run(lua, "junk = nil");
  lua->LuaGC();
  EXPECT_LT(lua->GetLuaState()->memoryBytes(), full / 2);
}

TEST_F(LuaManagerTest, DestroyingTheHostObjectClosesTheVmAndUnsubscribes) {
  WriteScript("Main.lua", "function Main() end function OnLevelWasLoaded() print('must not run') end");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // Destroys at once, so no frame is needed before the scene load below. A manager that stayed
  // subscribed would be called by that load.
  engine::Object::DestroyImmediate(host);
  engine->scenes().SetBuildScenes({{"Next", [] { return std::optional<std::string>(R"({"name": "Next"})"); }}});
  ASSERT_TRUE(engine->scenes().LoadSceneNow(0));
  EXPECT_FALSE(engine.log().Contains("must not run"));
}

TEST_F(LuaManagerTest, ScriptRoutinesWaitOnTheManager) {
  WriteScript("Main.lua", R"(
    function Main()
      coroutine.start(function() coroutine.wait(0.5) print('waited ' .. Engine.Time.frameCount) end)
    end)");
  LuaManager* lua = AddLuaManager();
  lua->InitStart();
  // Two frames of 0.25 seconds add up to the 0.5 the routine waits for, so it resumes in the
  // second frame and prints that frame number.
  engine.Step(2, 0.25);
  EXPECT_TRUE(engine.log().Contains("waited 2"));
}

}  // namespace
