// NodeSymbol: the publishing channels and IntToEnum, under the names the check
// file's sections use.

#include "engine/script/ScriptClass.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

#include <string>

namespace LuaFramework {

void BindNodeSymbol(engine::script::ScriptVM& vm) {
  auto node = vm.Enum<NodeSymbol>("NodeSymbol");
  for (int32_t i = 0;; ++i) {
    std::string_view name = NodeSymbolName(static_cast<NodeSymbol>(i));
    if (name.empty()) break;
    node.Value(name, static_cast<NodeSymbol>(i));
  }
}

}  // namespace LuaFramework
