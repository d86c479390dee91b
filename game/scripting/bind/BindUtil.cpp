// LuaFramework.Util: New and the call convention by dotted path. The other
// operations join with the features they serve.

#include "engine/script/ScriptClass.h"
#include "game/scripting/Util.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindUtil(engine::script::ScriptVM& vm) {
  using engine::script::ScriptArgs;
  vm.Class<Util>("LuaFramework.Util")
      .Constructor<>()
      // Util.CallMethod(module, func, ...): the results as an array, or nil.
      .Function("CallMethod", [](std::string_view module, std::string_view func, ScriptArgs args) {
        return Util::CallMethod(module, func, args.values);
      });
}

}  // namespace LuaFramework
