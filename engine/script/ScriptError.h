#pragma once
// A script error seen from C++: the Lua error message and the traceback of the
// script stack where it was raised. Thrown by every call into the VM.

#include <stdexcept>
#include <string>

namespace engine::script {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::string message, std::string traceback = {});

  // The error value as text ("Main.lua:3: attempt to call a nil value").
  const std::string& message() const { return message_; }
  // "stack traceback:\n\t..." (empty when the error was not raised by script code).
  const std::string& traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace engine::script
