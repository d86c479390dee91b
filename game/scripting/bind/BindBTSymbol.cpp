// BTSymbol: the build enumeration's members and IntToEnum.

#include "engine/script/ScriptClass.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindBTSymbol(engine::script::ScriptVM& vm) {
  vm.Enum<BTSymbol>("BTSymbol")
      .Value("BT_1", BTSymbol::BT_1)
      .Value("BT_2", BTSymbol::BT_2)
      .Value("BT_3", BTSymbol::BT_3);
}

}  // namespace LuaFramework
