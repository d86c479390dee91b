// LuaFramework.Util's list operations: they join the Util class registered by
// BindUtil (a second registration of the same class adds to its table).

#include "engine/core/GameObject.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/Util.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/ScrollListUtil.h"

namespace LuaFramework {

void BindScrollListUtil(engine::script::ScriptVM& vm) {
  vm.Class<Util>("LuaFramework.Util")
      .Function("StartScrollView", &ScrollListUtil::StartScrollView)
      .Function("FreshScrollView", &ScrollListUtil::FreshScrollView)
      .Function("JumpToDataIndex", &ScrollListUtil::JumpToDataIndex)
      .Function("RecycleAllCells", &ScrollListUtil::RecycleAllCells);
}

}  // namespace LuaFramework
