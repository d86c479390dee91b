// LuaFramework.LuaManager: the script VM manager's eight operations.

#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindLuaManager(engine::script::ScriptVM& vm) {
  using engine::script::ScriptArgs;
  vm.Class<LuaManager>("LuaFramework.LuaManager")
      .Base<Manager>()
      .Method("InitStart", &LuaManager::InitStart)
      .Method("DoFile", [](LuaManager& m, std::string_view filename) { m.DoFile(filename); })
      // mgr:CallFunction("Game.F", ...): the results as an array, or nil.
      .Method("CallFunction", [](LuaManager& m, std::string_view funcName,
                                 ScriptArgs args) { return m.CallFunction(funcName, args.values); })
      // The VM's native handle.
      .Method("GetLuaState",
              [](LuaManager& m) -> lua_State* { return m.GetLuaState() ? m.GetLuaState()->state() : nullptr; })
      .Method("GetFunction", [](LuaManager& m, std::string_view fullName) { return m.GetFunction(fullName); })
      .Method("GetTable", [](LuaManager& m, std::string_view fullName) { return m.GetTable(fullName); })
      .Method("LuaGC", &LuaManager::LuaGC)
      .Method("Close", &LuaManager::Close);
}

}  // namespace LuaFramework
