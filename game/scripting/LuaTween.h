#pragma once
// LuaTween: the tweens scripts start most, one call each, on the engine's tween
// manager. Eases are the integer codes of engine/tween/Ease.h.
//
// Completion callbacks come in two styles:
//  - A: attached only when func is live at the start; called (no arguments)
//    and released at completion;
//  - B: always attached; at completion func is called and released when it is
//    still live.
// A tween stopped without completion never calls back nor releases its
// function. Missing targets of the checked operations log their line and
// start nothing; the unchecked ones start nothing silently for a missing
// transform or component. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/script/ScriptFunction.h"

#include <memory>

namespace LuaFramework {

class LuaTween {
 public:
  using Func = std::shared_ptr<engine::script::ScriptFunction>;

  static void MoveLocalTo(engine::Transform* tr, float x, float y, float z, float duration, int easetype, Func func);
  static void MoveLocalToDelay(engine::Transform* tr, float x, float y, float z, float duration, float delay,
                               int easetype, Func func);
  static void RotateLocalToDelay(engine::Transform* tr, float x, float y, float z, float duration, float delay,
                                 int easetype, bool relative, Func func);
  static void MoveTo(engine::Transform* tr, float x, float y, float z, float duration, float delay, int easetype,
                     Func func);
  static void PunchTo(engine::Transform* tr, float x, float y, float z, float duration, Func func);
  static void MoveSpiral(engine::Transform* tr, float x, float y, float z, float duration, Func func);
  // Fades the alpha of the skeleton on tr's object (or the first below it) from
  // where it is to target; identified by tr. Without a skeleton the tween still
  // runs and completes, fading nothing.
  static void FadeOutSpine(engine::Transform* tr, float target, float duration, Func func);
  static void GradualNum(engine::Transform* tr, int from, int to, float duration, Func func = nullptr);
  static void GradualSlider(engine::Transform* tr, float from, float to, float duration, Func func);
  static void FadeOutSprite(engine::GameObject* go, float target, float duration, Func func);
  static void FadeOutGraphic(engine::GameObject* go, float target, float duration, Func func);
  static void ScaleTo(engine::Transform* tr, float target, float duration, int easetype, Func func);
  static void ScaleToDelay(engine::Transform* tr, float target, float duration, float delay, int easetype, Func func);
  static void KillTween(engine::Transform* tr);
  static void KillTweenByID(engine::Transform* tr);
  static void ScaleToEx(engine::Transform* tr, float x, float y, float z, float duration, int easetype, Func func);
  static void SmoothSliderValue(engine::Transform* tr, float from, float to, float duration, Func func);
};

}  // namespace LuaFramework
