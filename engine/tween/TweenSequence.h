#pragma once
// TweenSequence: tweens played in order as one tween. Append places a tween
// after everything so far, Join beside the last appended one, Insert at a time;
// AppendInterval leaves a gap and AppendCallback runs a function at its place.
// The sequence is a tween itself: kill, complete, pause, loops, delay and the
// completion callback act on the whole. A tween placed in a sequence leaves the
// manager (its own handle then reads stopped) and is driven by the sequence;
// place tweens before the sequence's first frame, it measures its length then.
// A looping sequence rewinds its tweens to their start values for each loop.

#include "engine/tween/Tween.h"

#include <functional>
#include <memory>

namespace engine {

class TweenSequence : public Tween {
 public:
  // An empty sequence, started on the current engine's TweenManager.
  static TweenSequence Create();
  TweenSequence() = default;

  TweenSequence& Append(const Tween& tween);
  TweenSequence& Join(const Tween& tween);
  TweenSequence& Insert(float at, const Tween& tween);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  // Seconds from the start of one loop to its end.
  float length() const;

  struct Data;

 private:
  TweenSequence(Tween tween, std::shared_ptr<Data> data) : Tween(std::move(tween)), data_(std::move(data)) {}
  void Place(float at, const Tween& tween);

  std::shared_ptr<Data> data_;
};

}  // namespace engine
