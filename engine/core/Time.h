#pragma once
// Frame timing as scripts and components read it. Written by the frame loop only.

#include <atomic>

namespace engine {

class Time {
 public:
  // Frames begun since the engine started; 0 before the first frame.
  static int frameCount() { return frameCount_.load(std::memory_order_relaxed); }
  // Scaled game time at the start of this frame, and the scaled step to it.
  static float time() { return static_cast<float>(time_); }
  static double timeAsDouble() { return time_; }
  static float deltaTime() { return deltaTime_; }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  // Seconds of the clock since the engine started, read now (not frame-based).
  static float realtimeSinceStartup();
  static float timeScale() { return timeScale_; }
  static void set_timeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Longest step one frame may advance game time by.
  static constexpr float maximumDeltaTime = 1.0f / 3.0f;

 private:
  friend class Engine;
  friend class RoutineScheduler;
  static void Reset();
  static void BeginFrame(double realDelta);

  static inline std::atomic<int> frameCount_{0};
  static inline double time_ = 0;
  static inline float deltaTime_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline float timeScale_ = 1;
};

}  // namespace engine
