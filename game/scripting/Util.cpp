#include "game/scripting/Util.h"

#include "game/scripting/LuaManager.h"
#include "game/startup/AppFacade.h"
#include "game/startup/ManagerName.h"

namespace LuaFramework {

std::optional<std::vector<Util::ScriptValue>> Util::CallMethod(std::string_view module, std::string_view func,
                                                               std::span<const ScriptValue> args) {
  // Asking for the facade would create one; without a facade there is no manager.
  if (!AppFacade::HasInstance()) return std::nullopt;
  LuaManager* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  if (!lua) return std::nullopt;
  return lua->CallFunction(module, func, args);
}

}  // namespace LuaFramework
