#pragma once
// How ScriptValues cross a VM's Lua stacks, both ways. Binding internals.
//
// Going in: an array becomes a fresh table, an engine object its one userdata,
// a native object its userdata (its class must be registered). Coming out:
// tables of the value classes become vectors and colours, other tables and
// functions references, the layer's userdata their objects; anything else nil.

#include "engine/script/ScriptValue.h"

#include <cstddef>
#include <span>
#include <vector>

struct lua_State;

namespace engine::script {

class ClassRegistry;

class ValueStack {
 public:
  explicit ValueStack(ClassRegistry& classes) : classes_(classes) {}

  void Push(lua_State* L, const ScriptValue& value);
  ScriptValue ToValue(lua_State* L, int idx);
  // Pushes the arguments of a call; on failure restores the stack to base.
  void PushArgs(lua_State* L, int base, std::span<const ScriptValue> args);
  // Appends the values from first up to the top of L's stack.
  void CollectResults(lua_State* L, int first, std::vector<ScriptValue>* out);
  // Makes room for slots more values on L's stack; throws ScriptError when it cannot.
  static void Reserve(lua_State* L, size_t slots);

 private:
  ClassRegistry& classes_;
};

}  // namespace engine::script
