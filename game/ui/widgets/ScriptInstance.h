#pragma once
// ScriptInstance: the lookups the list adapters share: a script module's
// instance made by its "New", and functions read from that instance by name,
// each failure logged with the caller's fixed lines.

#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"

#include <memory>
#include <string>
#include <string_view>

namespace LuaFramework {

class ScriptInstance {
 public:
  using Table = std::shared_ptr<engine::script::ScriptTable>;

  // The instance of the global table module, made by calling its "New" with
  // no arguments; null when there is no script manager (silently) or on any
  // failure, which is logged as: notFound + module (no table), fetchFormat
  // with {0} = "New" and {1} = the failure, then noNew (fetch failed), noNew
  // alone (no function), invalid (New returned no table).
  static Table Create(const std::string& module, std::string_view notFound, std::string_view fetchFormat,
                      std::string_view noNew, std::string_view invalid);
  // instance[name] as a function; empty when missing or when reading failed
  // (then logged with format, {0} = name, {1} = the failure's text).
  static engine::script::ScriptFunction Fetch(const Table& instance, std::string_view name, std::string_view format);
  // format with {0} and {1} replaced.
  static std::string Format(std::string_view format, std::string_view a, std::string_view b);
};

}  // namespace LuaFramework
