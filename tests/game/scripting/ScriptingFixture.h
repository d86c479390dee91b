/*
 * Sets up one device per test and gives derived fixtures short ways to add a LuaManager, write
 * files and run script code. The engine member is built from the device settings first; the
 * constructor then resets the framework's per-device state, registers the game types and creates
 * the host object. A test calls AddLuaManager and passes the result to Run, which returns the
 * values the code returns.
 */
#pragma once
// A device with the managers' host object "GameManager" and helpers to write
// the scripts of a test where the device keeps them.

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/script/ScriptVM.h"
#include "game/GameTypes.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/LuaConst.h"
#include "game/framework/ManagerName.h"
#include "game/scripting/LuaManager.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

class ScriptingFixture : public ::testing::Test {
 protected:
  explicit ScriptingFixture(engine::DeviceSettings device = {}) : engine(std::move(device)) {
    LuaFramework::LuaConst::ResetForNewDevice();
    LuaFramework::AppConst::ResetForNewDevice();
    LuaFramework::RegisterGameTypes();
    host = engine::GameObject::Create("GameManager");
  }
  ~ScriptingFixture() override {
    // Members are destroyed after this body, so the facade and the bindings go while the engine
    // still exists.
    LuaFramework::AppFacade::Shutdown();
    LuaFramework::LuaManager::ClearBindings();
  }

  LuaFramework::LuaManager* AddLuaManager() {
    return LuaFramework::AppFacade::Instance().AddManager<LuaFramework::LuaManager>(LuaFramework::ManagerName::Lua);
  }
  // Writes a script below the script directory (LuaConst.luaResDir).
  void WriteScript(const std::string& relative, const std::string& code) {
    WriteFileUnder(LuaFramework::LuaConst::luaResDir(), relative, code);
  }
  static void WriteFileUnder(const std::string& dir, const std::string& relative, const std::string& code) {
    std::string path = dir + "/" + relative;
    // Parent directories come first, so relative may name folders that do not exist yet.
    engine::fs::CreateDirectories(engine::fs::DirectoryOf(path));
    engine::fs::WriteFile(path, code);
  }
  std::vector<engine::script::ScriptValue> Run(LuaFramework::LuaManager* lua, const std::string& code) {
    return lua->GetLuaState()->DoString(code);
  }
  std::vector<std::string> Lines(engine::LogLevel level) { return engine.log().Texts(level); }

  TestEngine engine;
  engine::GameObject* host;
};

}  // namespace testing_support
