#pragma once
// TweenManager: the running tweens of an engine, advanced once per frame
// after the routines and before LateUpdate. Tweens started during the pass
// begin moving in the next frame.

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class TweenManager final : public EngineService {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;

  static TweenManager& Current();

  // Registers a tween built by a factory; it starts playing at once.
  Tween Add(std::shared_ptr<TweenState> state);

  // Advances every tween by the frame's time.
  void Update(float deltaTime, float unscaledDeltaTime);

  // Stops every tween on target (or, for StopById, whose id is id or whose
  // target is the object id names); with finish they complete first. Returns
  // how many were stopped.
  int StopByTarget(const Object* target, bool finish = false);
  int StopById(const TweenId& id, bool finish = false);
  int StopAll(bool finish = false);
  bool IsTweening(const Object* target) const;
  // Tweens not stopped.
  int activeCount() const;

  // Internal: completes state (jumping to the end) and runs its callback.
  static void FinishState(TweenState& s);
  static void Advance(TweenState& s, float dt);

 private:
  static void Complete(TweenState& s);
  int Stop(const std::function<bool(const TweenState&)>& match, bool finish);
  void Sweep();

  Engine& engine_;
  int hook_ = 0;
  std::vector<std::shared_ptr<TweenState>> tweens_;
  int updating_ = 0;
};

}  // namespace engine
