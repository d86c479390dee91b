#pragma once
// A script error seen from C++: the Lua error message and the traceback of the
// script stack where it was raised. Thrown by every call into the VM.

#include <memory>
#include <stdexcept>
#include <string>

namespace engine::script {

class ScriptRef;

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::string message, std::string traceback = {});

  // The error value as text ("Main.lua:3: attempt to call a nil value").
  const std::string& message() const { return message_; }
  // "stack traceback:\n\t..." (empty when the error was not raised by script code).
  const std::string& traceback() const { return traceback_; }
  // The error value itself (a table, a number...) while its VM lives, so a
  // native call the error passes through can raise it on unchanged. Empty for
  // errors that did not come from script code.
  const std::shared_ptr<const ScriptRef>& value() const { return value_; }
  void SetValue(std::shared_ptr<const ScriptRef> value) { value_ = std::move(value); }

 private:
  std::string message_;
  std::string traceback_;
  std::shared_ptr<const ScriptRef> value_;
};

}  // namespace engine::script
