#pragma once
// Helpers for tests that run scripts in a real VM.

#include "engine/script/ScriptError.h"
#include "engine/script/ScriptVM.h"

#include <string>

namespace testing_support {

// The message of the script error that running code raises, or "<no error>".
inline std::string ScriptErrorOf(engine::script::ScriptVM& vm, const std::string& code) {
  try {
    vm.DoString(code);
  } catch (const engine::script::ScriptError& e) {
    return e.message();
  }
  return "<no error>";
}

}  // namespace testing_support
