#pragma once
// TrackEntry: one animation playing on a track of an AnimationState.

#include "engine/skeleton/SkeletonData.h"

#include <functional>

namespace engine::skeleton {

class TrackEntry {
 public:
  TrackEntry(const Animation* animation, bool loop) : animation_(animation), loop_(loop) {}

  const Animation& animation() const { return *animation_; }
  bool loop() const { return loop_; }
  void set_loop(bool loop) { loop_ = loop; }
  // Seconds since the entry started; settable to seek (events between are not fired).
  float trackTime() const { return time_; }
  void set_trackTime(float t) { time_ = t < 0 ? 0 : t; }
  // The time within the animation: wrapped when looping, held at the end otherwise.
  float AnimationTime() const;
  // Non-looping: it reached its end.
  bool IsComplete() const { return !loop_ && time_ >= animation_->duration; }

  // Called each time the entry reaches its end (every loop when looping).
  std::function<void(TrackEntry&)> Complete;

 private:
  friend class AnimationState;
  const Animation* animation_;
  bool loop_;
  float time_ = 0;
  bool completedOnce_ = false;
};

}  // namespace engine::skeleton
