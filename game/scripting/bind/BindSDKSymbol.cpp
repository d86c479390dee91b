// SDKSymbol: the build enumeration's members and IntToEnum.

#include "engine/script/ScriptClass.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindSDKSymbol(engine::script::ScriptVM& vm) {
  vm.Enum<SDKSymbol>("SDKSymbol")
      .Value("Default", SDKSymbol::Default)
      .Value("Quick", SDKSymbol::Quick)
      .Value("Union", SDKSymbol::Union)
      .Value("Lite", SDKSymbol::Lite);
}

}  // namespace LuaFramework
