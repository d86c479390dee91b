#pragma once
// Script routines: Lua coroutines whose waits are engine routines on a host
// component. A waiting coroutine is kept alive by its engine routine; when the
// wait is over the engine resumes it in its routine phase (or at the end of the
// frame). Stopping the routine, deactivating or destroying the host, or closing
// the VM drops the coroutine without resuming it. The Lua side is the support
// script engine/routine (coroutine.start, wait, step, ...), over the primitives
// Engine.Routine.Start / Wait / Step / EndOfFrame / Stop registered here.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <unordered_map>

struct lua_State;

namespace engine::script {

class ScriptVM;

class ScriptRoutines {
 public:
  explicit ScriptRoutines(ScriptVM& vm);
  ~ScriptRoutines();

  // The component whose routines carry the waits (the script manager).
  void SetHost(Component* host) { host_ = Ref<Component>(host); }
  Component* host() const { return host_.get(); }
  // Coroutines waiting right now.
  size_t waitingCount() const { return waiting_.size(); }
  // Ends every wait without resuming (the VM is closing).
  void StopAll();

  // Registers Engine.Routine into the table on top of L's stack.
  void Register(lua_State* L);

 private:
  enum class WaitKind { Seconds, Realtime, Frames, EndOfFrame };
  struct Waiting {
    RoutineHandle handle;
    uint64_t serial;
  };
  class ThreadRef;

  static int LuaStart(lua_State* L);
  static int LuaWait(lua_State* L);
  static int LuaStep(lua_State* L);
  static int LuaEndOfFrame(lua_State* L);
  static int LuaStop(lua_State* L);
  static int Schedule(lua_State* L, WaitKind kind, double amount);
  static Routine Await(ThreadRef thread, lua_State* co, uint64_t serial, WaitKind kind, double amount);

  // Resumes co (after its wait, or at its start with nargs arguments on its
  // stack) and logs an error that ends it.
  void Resume(lua_State* co, int nargs);
  void Forget(lua_State* co, uint64_t serial);

  ScriptVM& vm_;
  Ref<Component> host_;
  std::unordered_map<lua_State*, Waiting> waiting_;
  uint64_t nextSerial_ = 1;
};

}  // namespace engine::script
