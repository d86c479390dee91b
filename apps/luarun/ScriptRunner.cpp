#include "apps/luarun/ScriptRunner.h"

#include "apps/common/Host.h"
#include "engine/core/Engine.h"
#include "engine/script/ScriptVM.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/scripting/LuaManager.h"
#include "game/startup/StartUpCommand.h"

#include <optional>

namespace luarun {

ScriptRunner::ScriptRunner(std::string scriptDir, std::string package)
    : scriptDir_(std::move(scriptDir)), package_(std::move(package)) {}

const char* ScriptRunner::BootScene() {
  // Error and Tip start inactive, unlike the rest of the panel; Bootstrap carries the scene's one
  // listed component.
  return R"({"name": "Boot", "objects": [
    {"name": "Canvas", "tag": "Canvas", "layer": "UI", "children": [
      {"name": "UiCamera", "layer": "UI"},
      {"name": "Windows", "tag": "Windows", "layer": "UI", "children": [
        {"name": "LoadingPanel", "layer": "UI", "children": [
          {"name": "Desc", "layer": "UI"}, {"name": "Progress", "layer": "UI"}, {"name": "Slider", "layer": "UI"},
          {"name": "Error", "layer": "UI", "active": false, "children": [{"name": "Clear", "layer": "UI"}]},
          {"name": "Tip", "layer": "UI", "active": false, "children": [
            {"name": "Des", "layer": "UI"}, {"name": "ConfirmBtn", "layer": "UI"},
            {"name": "CancelBtn", "layer": "UI", "children": [{"name": "Text", "layer": "UI"}]}]}]}]}]},
    {"name": "Bootstrap", "components": [{"type": "GlobalGenerator"}]}]})";
}

bool ScriptRunner::LoadBootScene(engine::Engine& engine, std::string* error) {
  if (!package_.empty()) return apphost::BootFirstScene(engine, error);
  // The list holds a single scene, so index 0 below is this one.
  engine.scenes().SetBuildScenes({{"Boot", [] { return std::optional<std::string>(BootScene()); }}});
  if (!engine.scenes().LoadSceneNow(0)) {
    *error = "the boot scene could not be loaded";
    return false;
  }
  return true;
}

bool ScriptRunner::StartScripts(std::string* error) {
  using namespace LuaFramework;
  // HasInstance is checked first so that a startup that never built the facade is reported as an
  // error here.
  LuaManager* lua = AppFacade::HasInstance() ? AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua) : nullptr;
  if (!lua || !lua->GetLuaState()) {
    *error = "the startup sequence created no script manager";
    return false;
  }
  try {
    lua->InitStart();
    // The state is fetched again because the scripts run by InitStart may have closed the VM and
    // built another.
    if (engine::script::ScriptVM* vm = lua->GetLuaState()) {
      // Game.OnInitOK is optional: when it is not defined, the result tests false and the call is
      // skipped.
      if (auto onInitOK = vm->GetFunction("Game.OnInitOK", false)) onInitOK.Call();
    }
  } catch (const engine::script::ScriptError& e) {
    *error = e.what();
    return false;
  }
  return true;
}

bool ScriptRunner::Boot(engine::Engine& engine, std::string* error) {
  // Every VM the script manager builds searches the script directory first,
  // the one a script rebuilds after closing its own (Close, then InitStart)
  // included; the manager builds its first while the boot scene loads.
  LuaFramework::LuaManager::AddBindings(
      [dir = scriptDir_](engine::script::ScriptVM& vm) { vm.AddSearchPathFirst(dir); });
  // No version check, no extraction, no update: the scripts start from
  // SCRIPT_DIR and the package as they are.
  LuaFramework::StartUpCommand::SetSkipResourceUpdate(true);
  return LoadBootScene(engine, error) && StartScripts(error);
}

}  // namespace luarun
