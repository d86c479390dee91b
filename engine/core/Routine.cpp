/*
 * Links co_await to the scheduler. Each await_suspend finds the waiting routine's state through
 * its promise, which the scheduler's Start fills in before the first step, and files it under the
 * kind of wait. An AsyncOperation instead keeps its own list of waiters and hands them to the
 * scheduler when it completes.
 */
#include "engine/core/Routine.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

// Frees a frame that never went through the scheduler's Finish, which clears the handle after
// taking it over.
RoutineState::~RoutineState() {
  if (handle) handle.destroy();
}

bool RoutineHandle::running() const {
  auto s = state_.lock();
  return s && !s->finished;
}

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !target || target->finished; }

void RoutineHandle::Awaiter::await_suspend(std::coroutine_handle<Routine::promise_type> caller) {
  Engine::Current().routines().WaitRoutine(caller.promise().state, target);
}

// Start runs the child up to its first wait before returning. Returning false resumes the parent
// at once, which also covers a parent that has lost its host, as Start then gives null. A child's
// exception is logged by the scheduler and not rethrown here.
bool NestedRoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> caller) {
  RoutineState* parent = caller.promise().state;
  auto child = Engine::Current().routines().Start(parent->host, std::move(routine), parent->name + "/nested");
  if (!child || child->finished) return false;  // ended without waiting: carry on now
  Engine::Current().routines().WaitRoutine(parent, child);
  return true;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Engine::Current().routines().WaitNextFrame(h.promise().state);
}

void EndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Engine::Current().routines().WaitEndOfFrame(h.promise().state);
}

void Seconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Engine::Current().routines().WaitSeconds(h.promise().state, seconds, false);
}

void SecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Engine::Current().routines().WaitSeconds(h.promise().state, seconds, true);
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  Engine::Current().routines().WaitUntil(h.promise().state, std::move(predicate));
}

void AsyncOperation::OnCompleted(std::function<void()> callback) {
  if (done_) {
    callback();
  } else {
    callbacks_.push_back(std::move(callback));
  }
}

void AsyncOperation::Awaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  // Held weakly, so a pending operation does not keep a stopped routine's state alive.
  op->waiters_.push_back(h.promise().state->weak_from_this());
}

// Waiting routines are only queued for the routine phase, while callbacks run inside this call.
// Without a current engine the waiters are dropped.
void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1.0f;
  std::vector<std::weak_ptr<RoutineState>> waiters;
  waiters.swap(waiters_);
  if (Engine* engine = Engine::TryCurrent()) {
    for (auto& w : waiters)
      if (auto s = w.lock()) engine->routines().MakeReady(s);
  }
  // Handed back emptied, so an operation that is reopened keeps its capacity.
  waiters.clear();
  if (waiters_.empty()) waiters_.swap(waiters);
  if (callbacks_.empty()) return;
  // Moved to a local first, so a callback may change the operation's lists without disturbing the
  // loop.
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& cb : callbacks) cb();
}

}  // namespace engine
