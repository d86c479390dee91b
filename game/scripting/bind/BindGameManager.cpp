// LuaFramework.GameManager: an engine component scripts can compare and print.

#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/update/GameManager.h"

namespace LuaFramework {

void BindGameManager(engine::script::ScriptVM& vm) {
  vm.Class<GameManager>("LuaFramework.GameManager").Base<Manager>();
}

}  // namespace LuaFramework
