#pragma once
// The binding layer's view of a VM: what the files of engine/script use to
// reach into a ScriptVM and nothing outside them includes. Main thread only.

#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptRef.h"
#include "engine/script/ScriptVM.h"
#include "engine/script/ScriptValue.h"
#include "engine/script/ValueStack.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace engine::script {

class VmInternals {
 public:
  // The VM that owns L (any of its threads), or null.
  static ScriptVM* From(lua_State* L);
  static detail::VmAnchor* Anchor(const ScriptVM& vm) { return vm.anchor_; }
  // How values cross the VM's stacks.
  static ValueStack& Values(ScriptVM& vm) { return *vm.values_; }
  // Calls the function below nargs arguments on top of L's stack under the
  // traceback handler; leaves nresults results (LUA_MULTRET: all). Throws
  // ScriptError with the stack restored below the function. Callers hold a
  // ScriptEntry for as long as they use the stack.
  static void ProtectedCall(ScriptVM& vm, lua_State* L, int nargs, int nresults) {
    vm.ProtectedCall(L, nargs, nresults);
  }
  // Loads a chunk and leaves it on the stack; false with the message pushed
  // instead.
  static bool LoadChunk(lua_State* L, std::string_view code, const std::string& chunkName);
  // Keeps the traceback of the error the handler is looking at.
  static void SetTraceback(ScriptVM& vm, std::string traceback) { vm.traceback_ = std::move(traceback); }
  // Calls the function fn refers to (see ScriptFunction::Invoke).
  static std::vector<ScriptValue> Invoke(ScriptVM& vm, const ScriptRef& fn, std::span<const ScriptValue> args,
                                         int results) {
    return vm.Invoke(fn, args, results);
  }
  // table[key] with metamethods, under a protected call. With asFunction set,
  // a function result is stored there instead of being returned.
  static ScriptValue Index(ScriptVM& vm, const ScriptRef& table, std::string_view key, ScriptFunction* asFunction) {
    return vm.Index(table, key, asFunction);
  }
};

// Marks script code of a VM running for as long as it lives; the outermost one
// performs a requested close (and frees a released VM) when it ends. Nothing of
// the VM may be touched after the outermost entry is gone.
class ScriptEntry {
 public:
  explicit ScriptEntry(ScriptVM& vm) : vm_(vm) { ++vm_.depth_; }
  ~ScriptEntry() {
    if (--vm_.depth_ == 0 && (vm_.closeRequested_ || vm_.released_)) vm_.Leave();
  }
  ScriptEntry(const ScriptEntry&) = delete;
  ScriptEntry& operator=(const ScriptEntry&) = delete;

 private:
  ScriptVM& vm_;
};

}  // namespace engine::script
