/*
 * Turns a script module's name into a live instance and reads functions from such instances.
 * Errors thrown while a function is being read are caught and logged here, so callers need only
 * test the result: a null table or a function that is not live means there is nothing to call.
 */
#include "game/ui/widgets/ScriptInstance.h"

#include "engine/core/Log.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/scripting/LuaManager.h"

#include <exception>

namespace LuaFramework {

std::string ScriptInstance::Format(std::string_view format, std::string_view a, std::string_view b) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // The compare stops at the end of the format, so a short tail is harmless. Inserted text is
    // not scanned again: "{0}: {1}" with "New" and "{0}" gives "New: {0}".
    if (format.compare(i, 3, "{0}") == 0) {
      out += a;
      // Two here and one from the loop step pass the three characters of the placeholder.
      i += 2;
    } else if (format.compare(i, 3, "{1}") == 0) {
      out += b;
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

ScriptInstance::Table ScriptInstance::Create(const std::string& module, std::string_view notFound,
                                             std::string_view fetchFormat, std::string_view noNew,
                                             std::string_view invalid) {
  if (!AppFacade::HasInstance()) return nullptr;
  auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  if (!lua || !lua->GetLuaState()) return nullptr;
  engine::script::ScriptTable moduleTable = lua->GetTable(module);
  if (!moduleTable.live()) {
    engine::Log::Error(std::string(notFound) + module);
    return nullptr;
  }
  engine::script::ScriptFunction create;
  try {
    create = moduleTable.GetFunction("New");
  } catch (const std::exception& e) {
    engine::Log::Error(Format(fetchFormat, "New", e.what()));
    engine::Log::Error(std::string(noNew));
    return nullptr;
  }
  if (!create.live()) {
    engine::Log::Error(std::string(noNew));
    return nullptr;
  }
  // One result is asked for, and the function is released before the checks so that each return
  // below leaves it released.
  std::vector<engine::script::ScriptValue> results = create.Invoke({}, 1);
  create.Release();
  const Table* table = results.empty() ? nullptr : results.front().AsTable();
  if (!table || !*table || !(*table)->live()) {
    engine::Log::Error(std::string(invalid));
    return nullptr;
  }
  // The pointer leads into results, which ends with this call; returning the shared pointer by
  // value keeps the table alive.
  return *table;
}

engine::script::ScriptFunction ScriptInstance::Fetch(const Table& instance, std::string_view name,
                                                     std::string_view format) {
  // A missing or dead instance gives an empty function without a log line, which lets callers skip
  // this test.
  if (!instance || !instance->live()) return {};
  try {
    return instance->GetFunction(name);
  } catch (const std::exception& e) {
    engine::Log::Error(Format(format, name, e.what()));
    return {};
  }
}

}  // namespace LuaFramework
