/*
 * Gives scripts static access to managers, type names and two data relays. The manager getters
 * share one lookup by name in the facade, and the relays log the data's length whether or not the
 * function is live.
 */
#include "game/scripting/LuaHelper.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"

namespace LuaFramework {
namespace {
// HasInstance is asked first, so a lookup made before the facade exists gives null without
// touching Instance().
engine::Component* Manager(const char* name) {
  return AppFacade::HasInstance() ? AppFacade::Instance().GetManager<engine::Component>(name) : nullptr;
}
bool Live(const LuaHelper::Func& f) { return f && f->live(); }
}  // namespace

std::optional<std::string> LuaHelper::GetType(const std::string& classname) {
  if (!engine::ComponentRegistry::Instance().Find(classname)) return std::nullopt;
  return classname;
}

engine::Component* LuaHelper::GetPanelManager() { return Manager(ManagerName::Panel); }
engine::Component* LuaHelper::GetResManager() { return Manager(ManagerName::Resource); }
engine::Component* LuaHelper::GetNetManager() { return Manager(ManagerName::Network); }
engine::Component* LuaHelper::GetMusicManager() { return Manager(ManagerName::Music); }

void LuaHelper::OnCallLuaFunc(const std::vector<uint8_t>& data, const Func& func) {
  // The call comes before the log line, so an exception from the script skips the line;
  // OnJsonCallFunc logs first.
  if (Live(func)) func->Call(data);
  engine::Log::Warning("OnCallLuaFunc length:>>" + std::to_string(data.size()));
}

void LuaHelper::OnJsonCallFunc(const std::string& data, const Func& func) {
  engine::Log::Warning("OnJsonCallback data:>>" + data + " lenght:>>" + std::to_string(data.size()));
  if (Live(func)) func->Call(data);
}

}  // namespace LuaFramework
