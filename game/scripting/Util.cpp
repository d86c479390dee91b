#include "game/scripting/Util.h"

#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/scripting/LuaManager.h"

namespace LuaFramework {

namespace {
// The script manager found by the last lookup, and the facade generation it
// was found in.
uint64_t g_cachedGeneration = ~uint64_t{0};
engine::Ref<LuaManager> g_cached;
}  // namespace

std::optional<std::vector<Util::ScriptValue>> Util::CallMethod(std::string_view module, std::string_view func,
                                                               std::span<const ScriptValue> args) {
  // Network events arrive here every frame: the manager found is kept until the
  // facade's registry changes. Asking for the facade would create one; without
  // a facade there is no manager.
  if (g_cachedGeneration != AppFacade::generation()) {
    g_cached = AppFacade::HasInstance()
                   ? engine::Ref<LuaManager>(AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua))
                   : engine::Ref<LuaManager>();
    g_cachedGeneration = AppFacade::generation();
  }
  LuaManager* lua = g_cached.get();
  if (!lua) return std::nullopt;
  return lua->CallFunction(module, func, args);
}

}  // namespace LuaFramework
