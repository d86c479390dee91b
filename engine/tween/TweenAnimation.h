#pragma once
// TweenAnimation: a tween authored on an object (in a scene file) instead of
// started by code. It plays when the object starts (autoPlay) or on Play(),
// and can be paused, rewound to its start and played again; it is kept after
// finishing so Rewind() always has a start to go back to.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenAnimation final : public Behaviour {
  ENGINE_TYPE(TweenAnimation)

 public:
  enum class Kind {
    LocalMove = 0,
    Move = 1,
    LocalRotate = 2,
    Scale = 3,
    AnchoredPosition = 4,
    SizeDelta = 5,
    Color = 6,
    Fade = 7,
    Fill = 8,
    Punch = 9,
  };

  Kind kind = Kind::LocalMove;
  Vector3 endValue;  // positions, angles, scales, sizes, punch
  engine::Color endColor = engine::Color::white();
  float endFloat = 0;  // alpha, fill amount, uniform scale when endValue is zero
  float duration = 1;
  float delay = 0;
  int easeCode = 0;
  int loops = 1;
  LoopMode loopMode = LoopMode::Restart;
  bool relative = false;
  bool autoPlay = true;
  bool ignoreTimeScale = false;

  void set_kind(Kind k) { kind = k; }
  void set_endValue(Vector3 v) { endValue = v; }
  void set_endColor(engine::Color c) { endColor = c; }
  void set_endFloat(float v) { endFloat = v; }
  void set_duration(float v) { duration = v; }
  void set_delay(float v) { delay = v; }
  void set_easeCode(int v) { easeCode = v; }
  void set_loops(int v) { loops = v; }
  void set_loopMode(LoopMode m) { loopMode = m; }
  void set_relative(bool v) { relative = v; }
  void set_autoPlay(bool v) { autoPlay = v; }

  // Starts (building the tween on first use) or resumes.
  void Play();
  void Pause();
  // Back to the start value, paused.
  void Rewind();
  void Restart();
  // Jumps to the end.
  void Finish();
  bool isPlaying() const { return tween_.playing(); }
  const Tween& tween() const { return tween_; }

  void Start() override;
  void OnDestroy() override;

 private:
  Tween Build();
  Tween tween_;
};

}  // namespace engine
