#pragma once
// ScriptFunction: a reference to a script function, callable from C++ with typed
// arguments. A script error inside the call comes back as a ScriptError carrying
// the message and the traceback. Calling a reference that is not live does
// nothing and yields no results.

#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRef.h"
#include "engine/script/ScriptValue.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

namespace engine::script {

class ScriptFunction : public ScriptRef {
 public:
  ScriptFunction() = default;
  // The function at idx of L's stack; empty when that value is not a function.
  static ScriptFunction FromStack(lua_State* L, int idx);

  // Calls with the arguments in order; results are dropped.
  template <class... A>
  void Call(A&&... args) const {
    std::array<ScriptValue, sizeof...(A)> values{ScriptValue(std::forward<A>(args))...};
    Invoke(values, 0);
  }
  // Calls and returns every result.
  template <class... A>
  std::vector<ScriptValue> CallResults(A&&... args) const {
    std::array<ScriptValue, sizeof...(A)> values{ScriptValue(std::forward<A>(args))...};
    return Invoke(values, -1);
  }
  // Calls and converts the first result (see ScriptValue::To).
  template <class R, class... A>
  R CallAs(A&&... args) const {
    std::array<ScriptValue, sizeof...(A)> values{ScriptValue(std::forward<A>(args))...};
    std::vector<ScriptValue> results = Invoke(values, 1);
    return results.empty() ? ScriptValue().To<R>() : results.front().To<R>();
  }

  // Calls with args; results: how many to keep (-1: all). Throws ScriptError.
  std::vector<ScriptValue> Invoke(std::span<const ScriptValue> args, int results = -1) const;

 private:
  using ScriptRef::ScriptRef;
};

}  // namespace engine::script
