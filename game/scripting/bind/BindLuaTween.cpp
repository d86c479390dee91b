// LuaTween: New and the tween starters; vectors as separate numbers, eases by
// code, completion functions optional.

#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaTween.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using engine::GameObject;
using engine::Transform;
using F = std::optional<LuaTween::Func>;
// Unwraps the optional completion function. A starter called without one gets nullptr, so the
// starters need no second entry for the short form.
LuaTween::Func V(const F& f) { return f.value_or(nullptr); }
}  // namespace

// Entries are static functions, so no LuaTween instance is needed to start a tween. Each starter
// lambda forwards its arguments in the same order and passes the trailing callback through V; the
// two kill functions take no callback and are bound directly.
void BindLuaTween(engine::script::ScriptVM& vm) {
  using T = LuaTween;
  // Arguments are matched by position, so the parameter order is part of the script interface.
  // MoveLocalTo(tr, 0, 10, 0, 0.5, 3, f) reads 0.5 as the duration d and 3 as the ease, while
  // MoveLocalToDelay expects the delay between those two: (tr, 0, 10, 0, 0.5, 1, 3, f). MoveTo
  // also takes a delay there, although its name doesn't say so.
  vm.Class<LuaTween>("LuaTween")
      .Constructor<>()
      .Function("MoveLocalTo", [](Transform* tr, float x, float y, float z, float d, int ease,
                                  F f) { T::MoveLocalTo(tr, x, y, z, d, ease, V(f)); })
      .Function("MoveLocalToDelay", [](Transform* tr, float x, float y, float z, float d, float delay, int ease,
                                       F f) { T::MoveLocalToDelay(tr, x, y, z, d, delay, ease, V(f)); })
      .Function("RotateLocalToDelay",
                [](Transform* tr, float x, float y, float z, float d, float delay, int ease, bool relative, F f) {
                  // The relative flag sits between the ease and the callback, so a script must
                  // pass it before it can give a completion function.
                  T::RotateLocalToDelay(tr, x, y, z, d, delay, ease, relative, V(f));
                })
      .Function("MoveTo", [](Transform* tr, float x, float y, float z, float d, float delay, int ease,
                             F f) { T::MoveTo(tr, x, y, z, d, delay, ease, V(f)); })
      .Function("PunchTo",
                [](Transform* tr, float x, float y, float z, float d, F f) { T::PunchTo(tr, x, y, z, d, V(f)); })
      .Function("MoveSpiral",
                [](Transform* tr, float x, float y, float z, float d, F f) { T::MoveSpiral(tr, x, y, z, d, V(f)); })
      .Function("FadeOutSpine", [](Transform* tr, float target, float d, F f) { T::FadeOutSpine(tr, target, d, V(f)); })
      .Function("GradualNum",
                [](Transform* tr, int from, int to, float d, F f) { T::GradualNum(tr, from, to, d, V(f)); })
      .Function("GradualSlider",
                [](Transform* tr, float from, float to, float d, F f) { T::GradualSlider(tr, from, to, d, V(f)); })
      .Function("FadeOutSprite",
                [](GameObject* go, float target, float d, F f) { T::FadeOutSprite(go, target, d, V(f)); })
      .Function("FadeOutGraphic",
                [](GameObject* go, float target, float d, F f) { T::FadeOutGraphic(go, target, d, V(f)); })
      .Function("ScaleTo",
                [](Transform* tr, float target, float d, int ease, F f) { T::ScaleTo(tr, target, d, ease, V(f)); })
      .Function("ScaleToDelay", [](Transform* tr, float target, float d, float delay, int ease,
                                   F f) { T::ScaleToDelay(tr, target, d, delay, ease, V(f)); })
      .Function("KillTween", &T::KillTween)
      .Function("KillTweenByID", &T::KillTweenByID)
      .Function("ScaleToEx", [](Transform* tr, float x, float y, float z, float d, int ease,
                                F f) { T::ScaleToEx(tr, x, y, z, d, ease, V(f)); })
      .Function("SmoothSliderValue",
                [](Transform* tr, float from, float to, float d, F f) { T::SmoothSliderValue(tr, from, to, d, V(f)); });
}

}  // namespace LuaFramework
