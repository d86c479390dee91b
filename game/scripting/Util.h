#pragma once
// Util: the static surface scripts call for time, hashing, memory, network
// status and UI helpers. This file holds the call convention by dotted path;
// the other operations join it with the features they serve.

#include "engine/script/ScriptValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class Util {
 public:
  using ScriptValue = engine::script::ScriptValue;

  // Calls the script function module.func as a plain function (the module table
  // is not passed as self) with args in order; returns its results. Nothing
  // when no script manager is registered with the facade, when the VM is
  // absent, or when the function is missing (the miss is logged). A script
  // error surfaces as engine::script::ScriptError.
  static std::optional<std::vector<ScriptValue>> CallMethod(std::string_view module, std::string_view func,
                                                            std::span<const ScriptValue> args = {});

  // A size in bytes as text: "{0:F}MB" from 1024 KB on, else "{0:F}KB".
  static std::string NumberString(int64_t size);
};

}  // namespace LuaFramework
