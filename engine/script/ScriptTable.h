#pragma once
// ScriptTable: a reference to a script table. Reads through Get run the table's
// metamethods inside a protected call (a failing read throws ScriptError); the
// Raw forms bypass metamethods and never run script code.

#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptRef.h"
#include "engine/script/ScriptValue.h"

#include <string_view>

namespace engine::script {

class ScriptTable : public ScriptRef {
 public:
  ScriptTable() = default;
  // The table at idx of L's stack; empty when that value is not a table.
  static ScriptTable FromStack(lua_State* L, int idx);

  // t[key], metamethods included. Nil when not live. Throws ScriptError.
  ScriptValue Get(std::string_view key) const;
  // t[key] as a function; empty when absent or not a function. Throws ScriptError.
  ScriptFunction GetFunction(std::string_view key) const;
  // rawget / rawset: no metamethods, no script code.
  ScriptValue RawGet(std::string_view key) const;
  void RawSet(std::string_view key, const ScriptValue& value) const;

 private:
  using ScriptRef::ScriptRef;
};

}  // namespace engine::script
