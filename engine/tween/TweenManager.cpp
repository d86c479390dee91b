/*
 * Holds the list of tween states and advances them from a frame hook, with scaled or unscaled time
 * as each state asks. Advance runs the delay, reads the start value, applies the eased value and
 * hands over to Complete at the end. Callbacks can add or stop tweens in the middle of this, so
 * states are just marked stopped during an update and Sweep erases them afterwards.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Time.h"

#include <cmath>

namespace engine {

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
  hook_ =
      engine.AddFrameHook(FramePhase::PreLateUpdate, [this] { Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

TweenManager::~TweenManager() { engine_.RemoveFrameHook(hook_); }

TweenManager& TweenManager::Current() { return Engine::Current().Service<TweenManager>(); }

Tween TweenManager::Add(std::shared_ptr<TweenState> state) {
  // The id is stored so that later matching by target need not touch the object.
  if (state->hasTarget && state->target) state->targetId = state->target->GetInstanceID();
  tweens_.push_back(state);
  return Tween(std::move(state));
}

namespace {
void ApplyAt(TweenState& s, float local, int loop) {
  float t = local;
  // Odd loops run backwards: loop 1 at local 0.25 evaluates the curve at 0.75. Flipping before
  // easing makes the way back retrace the way out.
  if (s.loopMode == LoopMode::Yoyo && loop % 2 == 1) t = 1 - t;
  if (s.apply) s.apply(Easing::Evaluate(s.ease, t), s.loopMode == LoopMode::Incremental ? loop : 0);
}
}  // namespace

void TweenManager::Advance(TweenState& s, float dt) {
  if (s.stopped || s.finished || !s.playing) return;
  if (s.hasTarget && !s.target) {
    s.stopped = true;
    return;
  }
  if (s.delayElapsed < s.delay) {
    s.delayElapsed += dt;
    if (s.delayElapsed < s.delay) return;
    // Time beyond the delay goes to the tween: with delay 0.5, 0.48 already waited and a frame of
    // 0.05, it starts 0.03 in.
    dt = s.delayElapsed - s.delay;
    s.delayElapsed = s.delay;
  }
  if (!s.started) {
    s.started = true;
    if (s.begin) s.begin(s.relative);
  }
  s.elapsed += dt;
  bool done;
  int loop;
  float local;
  // Avoids dividing by zero. A finite tween ends on this frame; an endless one applies its end
  // value on each update.
  if (s.duration <= 0) {
    done = s.loops >= 0;
    loop = s.loops > 0 ? s.loops - 1 : 0;
    local = 1;
  } else if (s.loops >= 0 && s.elapsed >= s.duration * static_cast<float>(s.loops)) {
    done = true;
    // With duration 2 and 3 loops, elapsed 5 is loop 2 at local 0.5. At 6 the division would give
    // loop 3 at local 0, so the end is pinned to loop 2 at local 1.
    loop = s.loops - 1;
    local = 1;
  } else {
    done = false;
    loop = static_cast<int>(std::floor(s.elapsed / s.duration));
    local = (s.elapsed - static_cast<float>(loop) * s.duration) / s.duration;
  }
  ApplyAt(s, local, loop);
  if (s.onUpdate) {
    auto fn = s.onUpdate;  // the callback may replace itself
    fn();
  }
  // The callbacks above may have stopped or finished this tween, and it must not complete twice.
  if (done && !s.stopped && !s.finished) Complete(s);
}

// The callback runs last, so it sees the tween finished and may start others.
void TweenManager::Complete(TweenState& s) {
  s.finished = true;
  s.playing = false;
  if (s.autoKill) s.stopped = true;
  if (s.onFinish) {
    // Moved out before the call, so it runs once and can install a successor through Then.
    auto fn = std::move(s.onFinish);
    s.onFinish = nullptr;
    fn();
  }
}

void TweenManager::FinishState(TweenState& s) {
  if (s.stopped || s.finished) return;
  if (s.hasTarget && !s.target) {
    s.stopped = true;
    return;
  }
  if (!s.started) {
    s.started = true;
    if (s.begin) s.begin(s.relative);
  }
  // An endless tween finishes as if on its first loop. A yoyo with 2 loops ends on loop 1, which
  // is back at the start value.
  int loop = s.loops > 0 ? s.loops - 1 : 0;
  s.elapsed = s.duration * static_cast<float>(loop + 1);
  ApplyAt(s, 1, loop);
  Complete(s);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
  ++updating_;
  // The count is fixed first, so tweens added by callbacks wait for the next update.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy of the pointer, since a callback that adds a tween may reallocate the vector.
    std::shared_ptr<TweenState> s = tweens_[i];
    Advance(*s, s->unscaled ? unscaledDeltaTime : deltaTime);
  }
  --updating_;
  Sweep();
}

void TweenManager::Sweep() {
  if (updating_ > 0) return;
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->stopped; });
}

int TweenManager::Stop(const std::function<bool(const TweenState&)>& match, bool finish) {
  // Matches are collected first because completion callbacks may add to tweens_ while the tweens
  // are being finished.
  std::vector<std::shared_ptr<TweenState>> hits;
  for (const auto& s : tweens_)
    if (!s->stopped && match(*s)) hits.push_back(s);
  for (auto& s : hits) {
    if (finish) FinishState(*s);
    s->stopped = true;
  }
  Sweep();
  return static_cast<int>(hits.size());
}

int TweenManager::StopByTarget(const Object* target, bool finish) {
  if (!target) return 0;
  int id = target->GetInstanceID();
  return Stop([id](const TweenState& s) { return s.hasTarget && s.targetId == id; }, finish);
}

int TweenManager::StopById(const TweenId& id, bool finish) {
  if (id.empty()) return 0;
  return Stop(
      [&id](const TweenState& s) {
        if (s.id == id) return true;
        // A destroyed target yields an empty id, which cannot match because empty ids were
        // rejected above.
        return s.hasTarget && TweenId::Of(s.target.get()) == id;
      },
      finish);
}

int TweenManager::StopAll(bool finish) {
  return Stop([](const TweenState&) { return true; }, finish);
}

bool TweenManager::IsTweening(const Object* target) const {
  if (!target) return false;
  int id = target->GetInstanceID();
  for (const auto& s : tweens_)
    if (!s->stopped && !s->finished && s->hasTarget && s->targetId == id) return true;
  return false;
}

// Paused tweens and finished ones that are kept count here, whereas IsTweening leaves out the
// finished.
int TweenManager::activeCount() const {
  int n = 0;
  for (const auto& s : tweens_)
    if (!s->stopped) ++n;
  return n;
}

}  // namespace engine
