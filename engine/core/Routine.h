#pragma once
// Routines: C++20 coroutines hosted by a component and resumed by the frame loop.
//
//   Routine Blink(Image* img) {
//     co_await Seconds(0.5f);     // scaled game time
//     co_await NextFrame();
//     co_await EndOfFrame();      // after this frame's LateUpdate
//     co_await Until([&] { return ready; });
//     co_await request;           // any AsyncOperation
//     co_await Other();           // a nested routine, run to its end
//   }
//   host->StartRoutine(Blink(img));   // runs up to the first wait at once
//
// A wait made in frame N resumes in frame N+1 at the earliest (end-of-frame waits
// and completed operations excepted), so a routine never spins within one pass.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
struct RoutineState;
class AsyncOperation;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// Awaiting a routine from another routine runs it, hosted by the same
// component, and resumes the caller when it has ended.
struct NestedRoutineAwaiter {
  Routine routine;
  bool await_ready() const noexcept { return !routine; }
  bool await_suspend(std::coroutine_handle<Routine::promise_type> caller);
  void await_resume() const noexcept {}
};
inline NestedRoutineAwaiter operator co_await(Routine&& routine) { return NestedRoutineAwaiter{std::move(routine)}; }

// Handle on a started routine; does not keep it alive.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  // True while the routine has neither ended nor been stopped.
  bool running() const;
  std::shared_ptr<RoutineState> lock() const { return state_.lock(); }
  explicit operator bool() const { return running(); }

  // Awaiting a handle waits until that routine has ended.
  struct Awaiter {
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Routine::promise_type> caller);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{state_.lock()}; }

 private:
  std::weak_ptr<RoutineState> state_;
};

// co_await NextFrame(): resume in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// co_await EndOfFrame(): resume after this frame's LateUpdate and layout.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// co_await Seconds(s): resume in the first frame whose scaled time is at least
// s seconds after the wait began.
struct Seconds {
  float seconds;
  explicit Seconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// co_await SecondsRealtime(s): like Seconds, on unscaled time.
struct SecondsRealtime {
  float seconds;
  explicit SecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// co_await Until(pred): resume in the first later frame where pred() is true.
struct Until {
  std::function<bool()> predicate;
  explicit Until(std::function<bool()> pred) : predicate(std::move(pred)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// Internal state of a started routine, shared by the scheduler's queues.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Handle handle;
  Component* host = nullptr;  // checked through hostRef before each resume
  std::string name;
  bool resuming = false;
  bool finished = false;  // ran to its end, failed or was stopped
  bool stopRequested = false;
  std::vector<std::shared_ptr<RoutineState>> waiters;  // routines awaiting this one
  std::function<bool()> until;

  ~RoutineState();
};

}  // namespace engine
