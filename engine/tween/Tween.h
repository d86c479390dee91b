#pragma once
// Tween: a handle on one running animation of a value from where it is when
// the tween starts (after its delay) to a target, over a duration, along an
// easing curve. Tweens are advanced once per frame by the TweenManager with
// the frame's scaled time (or unscaled, when asked).
//
// Rules:
//  - the start value is read when the delay has passed, not at creation;
//  - a tween whose target object is destroyed stops silently;
//  - Finish() jumps to the end value, then runs the completion callback once;
//    Stop() ends without it; a finished tween is removed unless kept;
//  - callbacks may start or stop tweens, this one included.
// A default-constructed handle is empty; calls on an empty or stopped handle
// do nothing.

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenId.h"

#include <functional>
#include <memory>

namespace engine {

enum class LoopMode { Restart = 0, Yoyo = 1, Incremental = 2 };

// The state a tween handle points at (owned jointly by handles and the manager).
struct TweenState {
  float duration = 0;
  float delay = 0;
  float delayElapsed = 0;
  float elapsed = 0;
  Ease ease = Ease::Unset;
  int loops = 1;  // -1: forever
  LoopMode loopMode = LoopMode::Restart;
  bool relative = false;
  bool unscaled = false;
  bool autoKill = true;
  bool started = false;
  bool playing = true;
  bool finished = false;
  bool stopped = false;
  bool hasTarget = false;
  Ref<Object> target;
  int targetId = 0;
  TweenId id;
  std::function<void(bool relative)> begin;  // reads the start value
  std::function<void(float eased, int loop)> apply;
  std::function<void()> onUpdate;
  std::function<void()> onFinish;
};

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> state) : s_(std::move(state)) {}

  // The handle points at a tween that has not been stopped.
  bool alive() const { return s_ && !s_->stopped; }

  Tween& Curve(Ease ease);
  // By integer code (see Ease.h); unknown codes mean the default curve.
  Tween& CurveCode(int code) { return Curve(Easing::FromCode(code)); }
  Tween& Wait(float seconds);
  Tween& Id(TweenId id);
  // The target value is added to the start value instead of replacing it.
  Tween& Relative(bool on = true);
  Tween& Repeat(int loops, LoopMode mode = LoopMode::Restart);
  Tween& IgnoreTimeScale(bool on = true);
  // Keep the tween after it finishes so it can be rewound and replayed.
  Tween& KeepWhenDone(bool keep = true);
  Tween& EachFrame(std::function<void()> fn);
  Tween& Then(std::function<void()> fn);

  void Play();
  void Pause();
  // Back to the start value, paused, delay to run again.
  void Rewind();
  void Restart();
  // Jumps to the end and completes (callback included).
  void Finish();
  // Ends the tween; with finish, completes it first.
  void Stop(bool finish = false);

  bool playing() const { return s_ && s_->playing && !s_->stopped && !s_->finished; }
  bool finished() const { return s_ && s_->finished; }
  float elapsed() const { return s_ ? s_->elapsed : 0; }
  float duration() const { return s_ ? s_->duration : 0; }
  float delay() const { return s_ ? s_->delay : 0; }
  Ease curve() const { return s_ ? s_->ease : Ease::Unset; }
  Object* target() const { return s_ ? s_->target.get() : nullptr; }
  const std::shared_ptr<TweenState>& state() const { return s_; }

 private:
  std::shared_ptr<TweenState> s_;
};

}  // namespace engine
