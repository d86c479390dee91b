/*
 * Drives coroutines hosted by components, one step at a time. Resume runs a step; the Wait methods
 * queue a suspended routine for a later frame phase or attach it to the routine it awaits.
 * Routines that end, fail, are stopped or lose their host go through Finish, which frees the
 * coroutine frame and resumes the waiters. byHost_ lists the live routines per component, and the
 * component's hasRoutines_ flag is set and cleared along with it.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/UncaughtError.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

RoutineScheduler::~RoutineScheduler() = default;

std::shared_ptr<RoutineState> RoutineScheduler::Start(Component* host, Routine routine, std::string name) {
  if (!routine || !host) return nullptr;
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.Release();
  state->handle.promise().state = state.get();
  state->host = host;
  state->name = name.empty() ? std::string(host->TypeName()) : std::move(name);
  // Listed before the first step, because a routine that never waits already finishes inside
  // Resume and is taken off the list there.
  byHost_[host].push_back(state);
  host->hasRoutines_ = true;
  Resume(state);
  return state;
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
  if (!state || state->finished) return;
  // A running coroutine must not be destroyed; Resume checks the flag once the step returns.
  if (state->resuming) {
    state->stopRequested = true;  // freed as soon as its current step suspends
    return;
  }
  Finish(state);
}

void RoutineScheduler::StopAllOf(Component* host) {
  auto it = byHost_.find(host);
  if (it == byHost_.end()) return;
  // Taken out first, since Finish erases from the host's list and would disturb this walk.
  auto list = std::move(it->second);
  byHost_.erase(it);
  host->hasRoutines_ = false;
  for (auto& r : list) {
    r->host = nullptr;
    Stop(r);
  }
}

size_t RoutineScheduler::CountOf(const Component* host) const {
  auto it = byHost_.find(host);
  return it == byHost_.end() ? 0 : it->second.size();
}

void RoutineScheduler::ForgetHost(Component* host) {
  auto it = byHost_.find(host);
  if (it == byHost_.end()) return;
  // Nothing is finished here: a queued routine finds no host at its next Resume and ends without
  // running another step.
  for (auto& r : it->second) r->host = nullptr;
  byHost_.erase(it);
  host->hasRoutines_ = false;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  if (state->finished) return;
  Component* host = state->host;
  // An inactive host ends its routine for good rather than pausing it.
  if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
    Finish(state);
    return;
  }
  state->resuming = true;
  state->handle.resume();
  state->resuming = false;
  if (state->handle.done() || state->stopRequested) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& stateRef) {
  std::shared_ptr<RoutineState> state = stateRef;  // the caller's may live in a list erased below
  if (state->finished) return;
  // Set before the error report, destructors and waiters run, so a nested Stop or Finish returns
  // at once.
  state->finished = true;
  std::exception_ptr error = state->handle ? state->handle.promise().error : nullptr;
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log::Error(fmt::format("Routine '{}' failed: {}", state->name, e.what()));
    } catch (...) {
      Log::Error(fmt::format("Routine '{}' failed with an unknown exception", state->name));
    }
    NotifyUncaughtError(error);
  }
  if (Component* host = state->host) {
    state->host = nullptr;
    if (auto it = byHost_.find(host); it != byHost_.end()) {
      std::erase(it->second, state);
      if (it->second.empty()) {
        byHost_.erase(it);
        host->hasRoutines_ = false;
      }
    }
  }
  // Freeing the frame runs the destructors of its locals (a pending request is
  // disposed of here).
  if (state->handle) {
    auto h = state->handle;
    state->handle = {};
    h.destroy();
  }
  state->until = nullptr;
  // Waiters continue within this call, also when this routine failed or was stopped.
  auto waiters = std::move(state->waiters);
  state->waiters.clear();
  for (auto& w : waiters) Resume(w);
}

void RoutineScheduler::WaitNextFrame(RoutineState* state) { nextFrame_.push_back(state->shared_from_this()); }

void RoutineScheduler::WaitEndOfFrame(RoutineState* state) { endOfFrame_.push_back(state->shared_from_this()); }

void RoutineScheduler::WaitSeconds(RoutineState* state, float seconds, bool realtime) {
  // As a timer, a zero wait begun by a next-frame step would be due in the timer pass of the same
  // phase.
  if (seconds <= 0) {
    WaitNextFrame(state);
    return;
  }
  // At time 10, a wait of 0.5 wakes in the first pass at 10.5 or later; seq_ keeps equal wake
  // times in the order they were queued.
  double now = realtime ? Time::unscaledTime_ : Time::time_;
  (realtime ? realTimers_ : scaledTimers_).push(Timed{now + seconds, seq_++, state->shared_from_this()});
}

void RoutineScheduler::WaitUntil(RoutineState* state, std::function<bool()> predicate) {
  state->until = std::move(predicate);
  polled_.push_back(Polled{state->shared_from_this(), Time::frameCount()});
}

void RoutineScheduler::WaitRoutine(RoutineState* waiter, const std::shared_ptr<RoutineState>& target) {
  target->waiters.push_back(waiter->shared_from_this());
}

void RoutineScheduler::MakeReady(const std::shared_ptr<RoutineState>& state) { ready_.push_back(state); }

void RoutineScheduler::RunTimers(TimerQueue& queue, double now) {
  // Only timers present when the pass began; waits made during it are for a
  // later frame (their wake time lies in the future anyway, as time stands still
  // within a frame).
  std::vector<std::shared_ptr<RoutineState>> due;
  while (!queue.empty() && queue.top().wakeTime <= now) {
    due.push_back(queue.top().state);
    queue.pop();
  }
  for (auto& s : due) Resume(s);
}

void RoutineScheduler::RunRoutinePhase() {
  // Each list is taken out, walked, and handed back emptied when nothing was
  // queued meanwhile, so a warm frame allocates nothing for its wake-ups.
  auto ready = std::move(ready_);
  ready_.clear();
  for (auto& s : ready) Resume(s);
  ready.clear();
  if (ready_.empty()) ready_.swap(ready);

  auto next = std::move(nextFrame_);
  nextFrame_.clear();
  for (auto& s : next) Resume(s);
  next.clear();
  if (nextFrame_.empty()) nextFrame_.swap(next);

  RunTimers(scaledTimers_, Time::time_);
  RunTimers(realTimers_, Time::unscaledTime_);

  int frame = Time::frameCount();
  auto polled = std::move(polled_);
  polled_.clear();
  for (auto& p : polled) {
    if (p.state->finished) continue;
    // A predicate queued in frame 7 is first polled here in frame 8; unmet ones are queued again.
    if (p.frame >= frame || !p.state->until || !p.state->until()) {
      polled_.push_back(std::move(p));
      continue;
    }
    // Cleared before the step, which may store a new predicate through WaitUntil.
    p.state->until = nullptr;
    Resume(p.state);
  }
}

void RoutineScheduler::RunEndOfFramePhase() {
  auto list = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& s : list) Resume(s);
}

// Stopped routines count until their queue reaches them; those awaiting another routine are not
// counted.
size_t RoutineScheduler::waitingCount() const {
  return ready_.size() + nextFrame_.size() + endOfFrame_.size() + scaledTimers_.size() + realTimers_.size() +
         polled_.size();
}

}  // namespace engine
