#pragma once
// LuaCallback: a script function, and optionally a leading argument (a script
// "self"), for components that call a script back again and again. Calls do
// nothing once the function is absent or released; Dispose releases it (once,
// for every holder of the shared function) and forgets the leading argument.
// Script errors of a call surface as engine::script::ScriptError. Main thread only.

#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptValue.h"

#include <memory>
#include <utility>

namespace LuaFramework {

class LuaCallback {
 public:
  using ScriptValue = engine::script::ScriptValue;

  LuaCallback(std::shared_ptr<engine::script::ScriptFunction> func, ScriptValue obj = {})
      : func_(std::move(func)), obj_(std::move(obj)) {}

  // func(obj) when obj is present, else func().
  void Call() const { Invoke(); }
  // func(obj, t1) or func(t1).
  template <class T1>
  void Call(T1&& t1) const {
    Invoke(ScriptValue(std::forward<T1>(t1)));
  }
  // func(obj, t1, t2) or func(t1, t2).
  template <class T1, class T2>
  void Call(T1&& t1, T2&& t2) const {
    Invoke(ScriptValue(std::forward<T1>(t1)), ScriptValue(std::forward<T2>(t2)));
  }

  void Dispose();
  // The function is present and not released.
  bool live() const { return func_ && func_->live(); }
  const std::shared_ptr<engine::script::ScriptFunction>& func() const { return func_; }
  const ScriptValue& obj() const { return obj_; }

 private:
  template <class... A>
  void Invoke(A&&... args) const {
    if (!live()) return;
    if (obj_.IsNil())
      func_->Call(std::forward<A>(args)...);
    else
      func_->Call(obj_, std::forward<A>(args)...);
  }

  std::shared_ptr<engine::script::ScriptFunction> func_;
  ScriptValue obj_;
};

// A LuaCallback that disposes itself when its last holder lets go: what a
// component that keeps its callback as a std::function captures, so replacing,
// removing or destroying that function releases the script function.
struct HeldLuaCallback {
  explicit HeldLuaCallback(LuaCallback c) : callback(std::move(c)) {}
  ~HeldLuaCallback() { callback.Dispose(); }
  HeldLuaCallback(const HeldLuaCallback&) = delete;
  HeldLuaCallback& operator=(const HeldLuaCallback&) = delete;
  LuaCallback callback;
};

}  // namespace LuaFramework
