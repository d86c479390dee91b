#pragma once
// The metamethods every bound class shares: the dispatcher that picks an
// overload, instance and class-table __index / __newindex up the class chain,
// the number indexer and length, and __eq / __tostring / __gc of the layer's
// userdata. Binding internals.

#include "engine/script/ClassInfo.h"

#include <lua.hpp>

namespace engine::script {

class ClassMetamethods {
 public:
  explicit ClassMetamethods(lua_State* L);
  ClassMetamethods(const ClassMetamethods&) = delete;
  ClassMetamethods& operator=(const ClassMetamethods&) = delete;

  // Gives cls's class table the metatable that resolves statics and guards
  // writes.
  void GuardClassTable(ClassInfo& cls);
  // cls's instance metatable, as a registry reference.
  int NewInstanceMeta(ClassInfo& cls);
  // Pushes the function scripts call for the overloads of set.
  void PushDispatcher(const FunctionSet& set);
  // Pushes the function an instance's __index calls (object, key) for the
  // property getter of cls.
  void PushGetter(const ClassInfo& cls, const Callable& getter);
  // #obj for instances of cls.
  void SetLength(ClassInfo& cls, const Callable& fn);

 private:
  lua_State* L_;
  int eqRef_ = LUA_NOREF;
  int tostringRef_ = LUA_NOREF;
  int gcRef_ = LUA_NOREF;
  int indexFactoryRef_ = LUA_NOREF;
};

// Runs one bound call, turning a C++ exception into a script error once the
// exception object is gone (a script error of the same VM passes on as the
// value it was raised with).
int RunCallable(lua_State* L, const Callable& fn);
// Raises the script error of a failed call of set (no overload matched, or the
// object was destroyed). Never returns.
int RaiseBadCall(lua_State* L, const FunctionSet& set);

}  // namespace engine::script
