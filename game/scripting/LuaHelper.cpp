/*
 * Hands scripts the facade's managers, class tables taken from the VM's registry, and two data
 * relays that log whether or not their function is still live.
 */
#include "game/scripting/LuaHelper.h"

#include "engine/core/Log.h"
#include "engine/script/ClassRegistry.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"

namespace LuaFramework {
namespace {
engine::Component* Manager(const char* name) {
  // HasInstance is asked first, so a lookup while there is no facade gives null without touching
  // Instance().
  return AppFacade::HasInstance() ? AppFacade::Instance().GetManager<engine::Component>(name) : nullptr;
}
bool Live(const LuaHelper::Func& f) { return f && f->live(); }
}  // namespace

std::optional<engine::script::ScriptTable> LuaHelper::GetType(engine::script::ScriptVM& vm,
                                                              const std::string& classname) {
  const engine::script::ClassInfo* cls = vm.classes().FindByName(classname);
  if (!cls || !vm.open()) return std::nullopt;
  lua_State* L = vm.state();
  // The class table sits in the Lua registry under the integer key cls->table. The push here is
  // undone by the pop below, so the Lua stack ends at the height it had.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table);
  engine::script::ScriptTable table = engine::script::ScriptTable::FromStack(L, -1);
  lua_pop(L, 1);
  return table;
}

engine::Component* LuaHelper::GetPanelManager() { return Manager(ManagerName::Panel); }
engine::Component* LuaHelper::GetResManager() { return Manager(ManagerName::Resource); }
engine::Component* LuaHelper::GetNetManager() { return Manager(ManagerName::Network); }
engine::Component* LuaHelper::GetMusicManager() { return Manager(ManagerName::Music); }

void LuaHelper::OnCallLuaFunc(const std::vector<uint8_t>& data, const Func& func) {
  // The warning follows the call, so a script error thrown by func leaves no log line here.
  if (Live(func)) func->Call(data);
  engine::Log::Warning("OnCallLuaFunc length:>>" + std::to_string(data.size()));
}

void LuaHelper::OnJsonCallFunc(const std::string& data, const Func& func) {
  // Logged before the call, so the line is written even when func then throws.
  engine::Log::Warning("OnJsonCallback data:>>" + data + " lenght:>>" + std::to_string(data.size()));
  if (Live(func)) func->Call(data);
}

}  // namespace LuaFramework
