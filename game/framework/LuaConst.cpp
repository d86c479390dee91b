/*
 * Derives the script directory paths from the application's data paths and the process word size,
 * and serves them by reference from one lazily built record. The first accessor call builds that
 * record, so the engine and its current device must be ready by then. References handed out
 * earlier dangle once ResetForNewDevice drops the record.
 */
#include "game/framework/LuaConst.h"

#include "game/framework/PerDeviceState.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

#include <fmt/format.h>

namespace LuaFramework {
namespace {

struct State {
  std::string luaDir, toluaDir, osDir = "Android", luaResDir, zbsDir;
  State() {
    const std::string& dataPath = engine::Application::dataPath();
    luaDir = dataPath + "/../Product/Lua";
    toluaDir = dataPath + "/BindingLua/Lua";
    luaResDir = fmt::format("{0}/{1}/{2}", engine::Application::persistentDataPath(), osDir, LuaConst::LuaFolderName());
    // Extends luaResDir, so it has to be assigned after it.
    zbsDir = luaResDir + "/mobdebug/";
  }
};

PerDeviceState<State> g_state;
State& S() { return g_state.Get(); }

}  // namespace

std::string LuaConst::LuaFolderName() {
  return engine::Engine::Current().device().settings().wordSize == 64 ? "Lua64" : "Lua32";
}

const std::string& LuaConst::luaDir() { return S().luaDir; }
const std::string& LuaConst::toluaDir() { return S().toluaDir; }
const std::string& LuaConst::osDir() { return S().osDir; }
const std::string& LuaConst::luaResDir() { return S().luaResDir; }
const std::string& LuaConst::zbsDir() { return S().zbsDir; }
void LuaConst::ResetForNewDevice() { g_state.Reset(); }

}  // namespace LuaFramework
