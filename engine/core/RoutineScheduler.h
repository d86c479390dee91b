#pragma once
// Keeps the waiting routines and resumes them in the frame loop's routine phases.
// Each kind of wait has its own queue, so idle routines cost nothing per frame
// except those waiting on a predicate, which is polled.

#include "engine/core/Routine.h"

#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  // Starts routine on host and runs it up to its first wait. Returns the
  // routine's state (finished already when it did not wait), or null when the
  // host cannot run routines.
  std::shared_ptr<RoutineState> Start(Component* host, Routine routine, std::string name);
  // Ends a routine without resuming it; its frame is freed at once, or right
  // after its current step when it is running.
  void Stop(const std::shared_ptr<RoutineState>& state);
  // Stops every routine hosted by host.
  void StopAllOf(Component* host);
  size_t CountOf(const Component* host) const;
  // The host is being freed: its routines lose their host (and end at their
  // next resume).
  void ForgetHost(Component* host);

  void WaitNextFrame(RoutineState* state);
  void WaitEndOfFrame(RoutineState* state);
  void WaitSeconds(RoutineState* state, float seconds, bool realtime);
  void WaitUntil(RoutineState* state, std::function<bool()> predicate);
  void WaitRoutine(RoutineState* waiter, const std::shared_ptr<RoutineState>& target);
  // An awaited operation completed: resume the routine in the next routine phase.
  void MakeReady(const std::shared_ptr<RoutineState>& state);

  // The routine phase after Update: completed operations, next-frame waits,
  // elapsed timers, then satisfied predicates.
  void RunRoutinePhase();
  void RunEndOfFramePhase();

  size_t waitingCount() const;

 private:
  struct Timed {
    double wakeTime;
    uint64_t seq;
    std::shared_ptr<RoutineState> state;
    bool operator>(const Timed& o) const { return wakeTime != o.wakeTime ? wakeTime > o.wakeTime : seq > o.seq; }
  };
  struct Polled {
    std::shared_ptr<RoutineState> state;
    int frame;
  };
  using TimerQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(const std::shared_ptr<RoutineState>& state);
  void RunTimers(TimerQueue& queue, double now);

  std::vector<std::shared_ptr<RoutineState>> ready_;
  std::vector<std::shared_ptr<RoutineState>> nextFrame_;
  std::vector<std::shared_ptr<RoutineState>> endOfFrame_;
  TimerQueue scaledTimers_;
  TimerQueue realTimers_;
  std::vector<Polled> polled_;
  std::unordered_map<const Component*, std::vector<std::shared_ptr<RoutineState>>> byHost_;
  uint64_t seq_ = 0;
};

}  // namespace engine
