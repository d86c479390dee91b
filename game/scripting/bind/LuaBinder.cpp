#include "game/scripting/bind/LuaBinder.h"

#include "engine/script/ClassRegistry.h"
#include "engine/script/ScriptVM.h"

#include <stdexcept>

namespace LuaFramework {

// The script surface of the system, as one list. Each subsystem's classes join
// at their place in this order when that subsystem is built; a base class may
// be named before its own registration.
void RegisterLuaTypes(engine::script::ScriptVM& vm) {
  // Static classes and plain classes.
  BindAppConst(vm);
  BindUtil(vm);
  BindUtilSurface(vm);
  BindLuaHelper(vm);
  BindLuaTools(vm);
  BindLuaTween(vm);
  BindAppDataUtil(vm);
  // MySDK: with its subsystem.

  // Managers.
  BindLuaManager(vm);
  BindResourceManager(vm);
  BindPanelManager(vm);
  // LuaFramework.NetworkManager: with its subsystem.
  BindMusicManager(vm);
  BindGameManager(vm);
  BindLuaBehaviour(vm);
  BindManager(vm);
  BindView(vm);
  BindBase(vm);

  // Scene components and enumerations: with their subsystems.
  BindMineGame(vm);
  BindCanvasReceiver(vm);
  BindAnimationClipTriggerListener(vm);

  auto missing = vm.classes().Unpublished();
  if (!missing.empty()) throw std::logic_error("script binding names an unregistered base class: " + missing.front());
}

}  // namespace LuaFramework
