#include "game/scripting/Util.h"

#include "game/scripting/LuaManager.h"
#include "game/startup/AppFacade.h"
#include "game/startup/ManagerName.h"

namespace LuaFramework {

std::optional<std::vector<Util::ScriptValue>> Util::CallMethod(std::string_view module, std::string_view func,
                                                               std::span<const ScriptValue> args) {
  // Network events arrive here every frame: the manager found is kept until the
  // facade's registry changes. Asking for the facade would create one; without
  // a facade there is no manager.
  static uint64_t cachedGeneration = ~uint64_t{0};
  static engine::Ref<LuaManager> cached;
  if (cachedGeneration != AppFacade::generation()) {
    cached = AppFacade::HasInstance() ? engine::Ref<LuaManager>(AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua))
                                      : engine::Ref<LuaManager>();
    cachedGeneration = AppFacade::generation();
  }
  LuaManager* lua = cached.get();
  if (!lua) return std::nullopt;
  return lua->CallFunction(module, func, args);
}

}  // namespace LuaFramework
