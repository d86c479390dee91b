#pragma once
// TrackEntry: one animation playing (or queued) on a track of an AnimationState.
// Entries are shared: a holder keeps a finished or replaced one readable.

#include "engine/skeleton/SkeletonData.h"

#include <functional>
#include <memory>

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
  // Multiplies the state's time for this entry (0 holds it).
  float timeScale = 1.0f;
  // Seconds over which this entry blends in over the one it replaced.
  float mixDuration = 0;
  float mixTime() const { return mixTime_; }
  // Queued: seconds after the previous entry started that this one starts.
  float delay() const { return delay_; }
  const std::shared_ptr<TrackEntry>& next() const { return next_; }
  const std::shared_ptr<TrackEntry>& mixingFrom() const { return mixingFrom_; }

  // Called each time the entry reaches its end (every loop when looping).
  std::function<void(TrackEntry&)> Complete;

 private:
  friend class AnimationState;
  const Animation* animation_;
  bool loop_;
  float time_ = 0;
  bool completedOnce_ = false;
  float mixTime_ = 0;
  float delay_ = 0;
  std::shared_ptr<TrackEntry> next_;
  std::shared_ptr<TrackEntry> mixingFrom_;
};

}  // namespace engine::skeleton
