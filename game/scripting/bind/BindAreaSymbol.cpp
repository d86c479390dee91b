// AreaSymbol: the build enumeration's members and IntToEnum.

#include "engine/script/ScriptClass.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindAreaSymbol(engine::script::ScriptVM& vm) {
  vm.Enum<AreaSymbol>("AreaSymbol").Value("Inland", AreaSymbol::Inland).Value("Outland", AreaSymbol::Outland);
}

}  // namespace LuaFramework
