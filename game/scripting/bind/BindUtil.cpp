// LuaFramework.Util: New and the call convention by dotted path. The other
// operations join with the features they serve.

#include "engine/script/ScriptArray.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/Util.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindUtil(engine::script::ScriptVM& vm) {
  using engine::script::ScriptArgs;
  using engine::script::ScriptArray;
  vm.Class<Util>("LuaFramework.Util")
      .Constructor<>()
      // Util.CallMethod(module, func, ...): the results as an array handle
      // (every result counts, nil ones included), or nil.
      .Function("CallMethod", [](std::string_view module, std::string_view func, ScriptArgs args) {
        auto results = Util::CallMethod(module, func, args.values);
        return results ? std::optional<ScriptArray>(ScriptArray(std::move(*results))) : std::nullopt;
      });
}

}  // namespace LuaFramework
