/*
 * Runs Lua coroutines whose waits are engine routines on a host component. Start runs a function
 * in a new coroutine at once; the wait functions go through Schedule, which books an Await routine
 * and returns without yielding, so the script has to yield itself. When the wait is over, Await
 * drops the entry in waiting_ and resumes the coroutine, which may then book its next wait. A
 * coroutine has at most one entry, and its serial tells a newer wait from an older one still
 * unwinding.
 */
#include "engine/script/ScriptRoutines.h"

#include "engine/core/GameObject.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptRef.h"
#include "engine/script/ScriptVM.h"

#include <lua.hpp>

namespace engine::script {

// Keeps a waiting coroutine alive (and findable) for as long as its engine
// routine exists.
class ScriptRoutines::ThreadRef : public ScriptRef {
 public:
  ThreadRef(lua_State* L, int idx) : ScriptRef(L, idx) {}
  detail::VmAnchor* anchor() const { return anchor_; }
};

ScriptRoutines::ScriptRoutines(ScriptVM& vm) : vm_(vm) {}

ScriptRoutines::~ScriptRoutines() = default;

void ScriptRoutines::StopAll() {
  // The map is emptied before any routine is stopped, because a routine that ends calls Forget,
  // which could erase entries under this loop.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  Component* host = host_.get();
  if (!host) return;
  for (auto& [co, w] : waiting) host->StopRoutine(w.handle);
}

void ScriptRoutines::Forget(lua_State* co, uint64_t serial) {
  auto it = waiting_.find(co);
  if (it != waiting_.end() && it->second.serial == serial) waiting_.erase(it);
}

void ScriptRoutines::Resume(lua_State* co, int nargs) {
  ScriptEntry entry(vm_);
  lua_State* L = vm_.state();
  if (!L) return;
  int status = lua_resume(co, nargs);
  if (status == 0 || status == LUA_YIELD) {
    // Yielded or returned values are dropped, so the next resume, which passes no arguments,
    // starts from an empty stack.
    lua_settop(co, 0);
    return;
  }
  const char* message = lua_tostring(co, -1);
  // The traceback reads the failed coroutine's stack but is built on the main state, and is copied
  // to a string before the pop frees it.
  luaL_traceback(L, co, message ? message : "(error object is not a string)", 0);
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  ScriptVM::ReportError(text);
}

Routine ScriptRoutines::Await(ThreadRef thread, lua_State* co, uint64_t serial, WaitKind kind, double amount) {
  // However the routine ends, its entry goes (unless the coroutine waits again).
  struct Forgetter {
    // The raw pointer stays valid because the thread parameter, which holds the anchor, is
    // destroyed after this local.
    detail::VmAnchor* anchor;
    lua_State* co;
    uint64_t serial;
    ~Forgetter() {
      if (anchor->vm) anchor->vm->routines().Forget(co, serial);
    }
  } forget{thread.anchor(), co, serial};

  switch (kind) {
    case WaitKind::Seconds: co_await Seconds(static_cast<float>(amount)); break;
    case WaitKind::Realtime: co_await SecondsRealtime(static_cast<float>(amount)); break;
    case WaitKind::Frames:
      for (int i = 0; i < static_cast<int>(amount); ++i) co_await NextFrame();
      break;
    case WaitKind::EndOfFrame: co_await EndOfFrame(); break;
  }
  if (ScriptVM* vm = thread.anchor()->vm) {
    // The entry goes before the resume: otherwise a coroutine that waits again would make Schedule
    // stop this very routine while it runs. If wait 1 books wait 2 here, the Forgetter's later
    // Forget(co, 1) leaves serial 2 alone.
    vm->routines().Forget(co, serial);
    if (lua_status(co) == LUA_YIELD) vm->routines().Resume(co, 0);
  }
}

int ScriptRoutines::Schedule(lua_State* L, WaitKind kind, double amount) {
  lua_State* co = lua_tothread(L, 1);
  if (!co) return luaL_error(L, "a script routine wait needs the coroutine that waits");
  ScriptRoutines& self = VmInternals::From(L)->routines();
  Component* host = self.host_.get();
  if (!host) return luaL_error(L, "script routines have no host component");
  if (!host->gameObject() || !host->gameObject()->activeInHierarchy())
    return luaL_error(L, "the host of script routines is inactive");
  if (auto it = self.waiting_.find(co); it != self.waiting_.end()) {
    RoutineHandle previous = it->second.handle;
    self.waiting_.erase(it);
    host->StopRoutine(previous);
  }
  uint64_t serial = self.nextSerial_++;
  RoutineHandle handle = host->StartRoutine(Await(ThreadRef(L, 1), co, serial, kind, amount), "script routine");
  self.waiting_[co] = Waiting{std::move(handle), serial};
  return 0;
}

int ScriptRoutines::LuaStart(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  int nargs = lua_gettop(L) - 1;
  lua_State* co = lua_newthread(L);
  // For Start(f, a, b), nargs is 2 and the stack becomes thread, f, a, b; the top three move to
  // co. The thread stays on L, which keeps it from being collected during Resume and makes it the
  // result.
  lua_insert(L, 1);
  lua_xmove(L, co, nargs + 1);
  VmInternals::From(L)->routines().Resume(co, nargs);
  return 1;
}

int ScriptRoutines::LuaWait(lua_State* L) {
  double seconds = luaL_optnumber(L, 2, 0);
  bool realtime = lua_toboolean(L, 3) != 0;
  return Schedule(L, realtime ? WaitKind::Realtime : WaitKind::Seconds, seconds);
}

int ScriptRoutines::LuaStep(lua_State* L) {
  double frames = luaL_optnumber(L, 2, 1);
  // Below one frame counts as one; fractions are cut in Await, so 2.7 waits two frames.
  return Schedule(L, WaitKind::Frames, frames < 1 ? 1 : frames);
}

int ScriptRoutines::LuaEndOfFrame(lua_State* L) { return Schedule(L, WaitKind::EndOfFrame, 0); }

int ScriptRoutines::LuaStop(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  if (!co) return 0;
  ScriptRoutines& self = VmInternals::From(L)->routines();
  auto it = self.waiting_.find(co);
  if (it == self.waiting_.end()) return 0;
  RoutineHandle handle = it->second.handle;
  self.waiting_.erase(it);
  if (Component* host = self.host_.get()) host->StopRoutine(handle);
  return 0;
}

void ScriptRoutines::Register(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"Start", LuaStart},           {"Wait", LuaWait}, {"Step", LuaStep},
                                        {"EndOfFrame", LuaEndOfFrame}, {"Stop", LuaStop}, {nullptr, nullptr}};
  lua_newtable(L);
  for (const luaL_Reg* f = kFunctions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  lua_setfield(L, -2, "Routine");
}

}  // namespace engine::script
