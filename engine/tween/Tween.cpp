/*
 * Writes settings and playback flags into the TweenState shared with the manager, which acts on
 * them when it next advances the tween. Setters need just a state, while playback calls also
 * require that it is not stopped. Finishing goes straight to TweenManager::FinishState, so it
 * takes effect within the call.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine {

Tween& Tween::Curve(Ease ease) {
  if (s_) s_->ease = ease;
  return *this;
}

Tween& Tween::Wait(float seconds) {
  if (s_) s_->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::Id(TweenId id) {
  if (s_) s_->id = std::move(id);
  return *this;
}

Tween& Tween::Relative(bool on) {
  // The flag is handed to begin when the tween starts, so a later change could not take effect.
  if (s_ && !s_->started) s_->relative = on;
  return *this;
}

Tween& Tween::Repeat(int loops, LoopMode mode) {
  if (s_) {
    s_->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    s_->loopMode = mode;
  }
  return *this;
}

Tween& Tween::IgnoreTimeScale(bool on) {
  if (s_) s_->unscaled = on;
  return *this;
}

Tween& Tween::KeepWhenDone(bool keep) {
  if (s_) s_->autoKill = !keep;
  return *this;
}

Tween& Tween::EachFrame(std::function<void()> fn) {
  if (s_) s_->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::Then(std::function<void()> fn) {
  if (s_) s_->onFinish = std::move(fn);
  return *this;
}

void Tween::Play() {
  if (alive() && !s_->finished) s_->playing = true;
}

void Tween::Pause() {
  if (alive()) s_->playing = false;
}

void Tween::Rewind() {
  if (!alive()) return;
  // An unstarted tween has read no start value, so nothing is applied. Since started stays set, a
  // replay reuses the first start value.
  if (s_->started && s_->apply) s_->apply(Easing::Evaluate(s_->ease, 0), 0);
  s_->elapsed = 0;
  s_->delayElapsed = 0;
  s_->finished = false;
  s_->playing = false;
}

void Tween::Restart() {
  if (!alive()) return;
  Rewind();
  s_->playing = true;
}

void Tween::Finish() {
  if (alive()) TweenManager::FinishState(*s_);
}

void Tween::Stop(bool finish) {
  if (!alive()) return;
  if (finish) TweenManager::FinishState(*s_);
  s_->stopped = true;
}

}  // namespace engine
