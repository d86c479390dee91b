// LuaFramework.LuaManager: the script VM manager's eight operations.

#include "engine/script/ScriptArray.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Gives scripts control over the manager of the VM they run in: running files, calling and looking
// up functions and tables by name, collecting garbage and closing. GetLuaState checks for a
// missing state first, so it yields nullptr instead of dereferencing one.
void BindLuaManager(engine::script::ScriptVM& vm) {
  using engine::script::ScriptArgs;
  using engine::script::ScriptArray;
  vm.Class<LuaManager>("LuaFramework.LuaManager")
      .Base<Manager>()
      .Method("InitStart", &LuaManager::InitStart)
      .Method("DoFile", [](LuaManager& m, std::string_view filename) { m.DoFile(filename); })
      // mgr:CallFunction("Game.F", ...): the results as an array handle, or nil.
      .Method("CallFunction",
              [](LuaManager& m, std::string_view funcName, ScriptArgs args) {
                // args.values holds what the script passed after the name.
                auto results = m.CallFunction(funcName, args.values);
                // The results are moved into the handle, not copied. Naming optional<ScriptArray>
                // gives both branches one type, with nullopt as nil.
                return results ? std::optional<ScriptArray>(ScriptArray(std::move(*results))) : std::nullopt;
              })
      // The VM's native handle.
      .Method("GetLuaState",
              [](LuaManager& m) -> lua_State* { return m.GetLuaState() ? m.GetLuaState()->state() : nullptr; })
      .Method("GetFunction", [](LuaManager& m, std::string_view fullName) { return m.GetFunction(fullName); })
      .Method("GetTable", [](LuaManager& m, std::string_view fullName) { return m.GetTable(fullName); })
      .Method("LuaGC", &LuaManager::LuaGC)
      .Method("Close", &LuaManager::Close);
}

}  // namespace LuaFramework
