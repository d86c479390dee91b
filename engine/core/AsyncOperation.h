#pragma once
// An operation that completes later (a web request, an asset load). Routines
// await it; other code subscribes to its completion.

#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  AsyncOperation() = default;
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }

  // Called once when the operation completes (at once if it already has).
  void OnCompleted(std::function<void()> callback);

  struct Awaiter {
    AsyncOperation* op;
    bool await_ready() const noexcept { return op->isDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() { return Awaiter{this}; }

 protected:
  void SetProgress(float p) { progress_ = p; }
  // Marks the operation done, wakes the routines awaiting it (they resume in the
  // current or next routine phase) and runs the completion callbacks.
  void Complete();
  // Makes a finished operation pending again, for an owner that reuses it; the
  // lists keep their capacity, so a reused operation allocates nothing.
  void Reopen() {
    done_ = false;
    progress_ = 0.0f;
  }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  std::vector<std::function<void()>> callbacks_;
  std::vector<std::weak_ptr<RoutineState>> waiters_;
};

template <class Op>
requires std::is_base_of_v<AsyncOperation, Op> AsyncOperation::Awaiter operator co_await(
    const std::shared_ptr<Op>& op) {
  return AsyncOperation::Awaiter{op.get()};
}

}  // namespace engine
