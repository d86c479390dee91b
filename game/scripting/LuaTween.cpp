/*
 * Starts tweens for scripts and calls a script function when one completes. Each operation builds
 * a tween through Tweens, sets delay or curve where it takes them, and attaches the function with
 * ThenA or ThenB, both of which end in CallOnce. CallOnce releases the function after its call, so
 * a script function serves one completion only. An operation that returns early for a missing
 * target neither calls nor releases its function. The tweens over plain numbers keep their running
 * value in shared storage owned by their callbacks, and reach the component through a Ref that may
 * have become empty.
 */
#include "game/scripting/LuaTween.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace LuaFramework {
namespace {

using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using Func = LuaTween::Func;

bool Live(const Func& f) { return f && f->live(); }

// Calls f and then releases it, for every holder of the shared function. If one function is given
// to two tweens, the first to finish calls it and the second finds it no longer live.
void CallOnce(const Func& f) {
  if (!Live(f)) return;
  // Releasing in a destructor makes it happen even when Call throws. The second live test covers a
  // script that releases the function during its own call.
  struct Releaser {
    const Func& f;
    ~Releaser() {
      if (f->live()) f->Release();
    }
  } releaser{f};
  f->Call();
}

// Style A: nothing attached for a function that is not live now.
void ThenA(Tween& t, Func func) {
  // Being live now is no promise for later, so CallOnce tests again at completion. The lambda's
  // copy of the shared pointer keeps the function object alive until the tween drops its callback.
  if (Live(func)) t.Then([func] { CallOnce(func); });
}

// Style B: always attached, the function tested at completion.
void ThenB(Tween& t, Func func) {
  t.Then([func] { CallOnce(func); });
}

// Shared by GradualSlider and SmoothSliderValue, which both make sure that slider is not null. A
// negative ease leaves the tween's own curve in place.
void Slide(engine::Slider* slider, float from, float to, float duration, int ease, Func func) {
  // The tween reads this value back, not the slider's, so it starts at from wherever the slider
  // stands, and any limiting the slider does cannot disturb its course.
  auto value = std::make_shared<float>(from);
  engine::Ref<engine::Slider> target(slider);
  Tween t = Tweens::Float([value] { return *value; },
                          [value, target](float v) {
                            *value = v;
                            // The slider may be destroyed while the tween runs; the Ref then gives
                            // null and the write is skipped.
                            if (engine::Slider* s = target.get()) s->set_value(v);
                          },
                          to, duration, slider);
  if (ease >= 0) t.CurveCode(ease);
  ThenB(t, std::move(func));
}

}  // namespace

void LuaTween::MoveLocalTo(engine::Transform* tr, float x, float y, float z, float duration, int easetype, Func func) {
  if (!tr) return;
  Tween t = Tweens::MoveLocal(tr, Vector3(x, y, z), duration);
  t.CurveCode(easetype);
  ThenA(t, std::move(func));
}

void LuaTween::MoveLocalToDelay(engine::Transform* tr, float x, float y, float z, float duration, float delay,
                                int easetype, Func func) {
  if (!tr) return;
  Tween t = Tweens::MoveLocal(tr, Vector3(x, y, z), duration);
  t.Wait(delay).CurveCode(easetype);
  ThenA(t, std::move(func));
}

void LuaTween::RotateLocalToDelay(engine::Transform* tr, float x, float y, float z, float duration, float delay,
                                  int easetype, bool relative, Func func) {
  if (!tr) return;
  Tween t = Tweens::RotateLocal(tr, Vector3(x, y, z), duration, engine::RotateMode::Shortest);
  t.Wait(delay).CurveCode(easetype).Relative(relative);
  ThenA(t, std::move(func));
}

void LuaTween::MoveTo(engine::Transform* tr, float x, float y, float z, float duration, float delay, int easetype,
                      Func func) {
  if (!tr) return;
  Tween t = Tweens::Move(tr, Vector3(x, y, z), duration);
  t.Wait(delay).CurveCode(easetype);
  ThenA(t, std::move(func));
}

void LuaTween::PunchTo(engine::Transform* tr, float x, float y, float z, float duration, Func func) {
  if (!tr) return;
  Tween t = Tweens::Punch(tr, Vector3(x, y, z), duration, 10, 1, false);
  ThenA(t, std::move(func));
}

void LuaTween::MoveSpiral(engine::Transform* tr, float x, float y, float z, float duration, Func func) {
  if (!tr) return;
  Tween t = Tweens::Spiral(tr, duration, Vector3(x, y, z), engine::SpiralMode::Expand, 1, 10, 0, false);
  ThenA(t, std::move(func));
}

// Fades the first SkeletonAnimation found under tr; any others are left alone. Unlike its
// neighbours it does not return early: with no tr or no skeleton the tween still runs, from 1 to
// target, so func is still called after duration.
void LuaTween::FadeOutSpine(engine::Transform* tr, float target, float duration, Func func) {
  using engine::skeleton::SkeletonAnimation;
  SkeletonAnimation* found = nullptr;
  if (tr) {
    auto all = tr->gameObject()->GetComponentsInChildren<SkeletonAnimation>(true);
    if (!all.empty()) found = all.front();
  }
  engine::Ref<SkeletonAnimation> skeleton(found);
  // Starts at the skeleton's present alpha, so a fade begun halfway through another does not jump.
  auto alpha = std::make_shared<float>(found ? found->alpha() : 1.0f);
  Tween t = Tweens::Float([alpha] { return *alpha; },
                          [alpha, skeleton](float v) {
                            *alpha = v;
                            if (SkeletonAnimation* s = skeleton.get()) s->set_alpha(v);
                          },
                          target, duration);
  // No component is handed to the tween, so this id made from tr is what KillTweenByID finds it
  // by.
  t.Id(engine::TweenId::Of(tr));
  ThenB(t, std::move(func));
}

// Counts the Text on tr from one integer to another, showing plain decimal digits. A missing tr or
// Text is logged, and func is then not called.
void LuaTween::GradualNum(engine::Transform* tr, int from, int to, float duration, Func func) {
  if (!tr) {
    engine::Log::Error("error,tr is null");
    return;
  }
  auto* text = tr->gameObject()->GetComponent<engine::Text>();
  if (!text) {
    engine::Log::Error("error,text is null");
    return;
  }
  auto value = std::make_shared<int>(from);
  engine::Ref<engine::Text> target(text);
  // The text follows every step the tween writes, the last (exactly to) included.
  Tween t = Tweens::Int([value] { return *value; },
                        [value, target](int v) {
                          *value = v;
                          if (engine::Text* txt = target.get()) txt->set_text(std::to_string(v));
                        },
                        to, duration, text);
  ThenB(t, std::move(func));
}

void LuaTween::GradualSlider(engine::Transform* tr, float from, float to, float duration, Func func) {
  if (!tr) {
    engine::Log::Error("error,tr is null");
    return;
  }
  auto* slider = tr->gameObject()->GetComponent<engine::Slider>();
  if (!slider) {
    engine::Log::Error("error,slider is null");
    return;
  }
  // The -1 keeps the tween's own curve, and from is used as given, without the range test of
  // SmoothSliderValue.
  Slide(slider, from, to, duration, -1, std::move(func));
}

void LuaTween::SmoothSliderValue(engine::Transform* tr, float from, float to, float duration, Func func) {
  // Not a checked operation, but a missing slider must not be dereferenced.
  auto* slider = tr ? tr->gameObject()->GetComponent<engine::Slider>() : nullptr;
  if (!slider) return;
  // A from outside 0 to 1 means starting where the slider is: with the slider at 0.4, from -1 and
  // to 1 run from 0.4 to 1. The bounds are fixed and do not follow the slider's own range.
  if (from < 0 || from > 1) from = slider->value();
  Slide(slider, from, to, duration, 4, std::move(func));
}

void LuaTween::FadeOutSprite(engine::GameObject* go, float target, float duration, Func func) {
  if (!go) {
    engine::Log::Error("error,go is null");
    return;
  }
  auto* renderer = go->GetComponent<engine::SpriteRenderer>();
  if (!renderer) return;
  // The colour is read once, at the call. Its red, green and blue become part of the end colour,
  // so only the alpha differs between start and end.
  engine::Color c = renderer->color();
  Tween t = Tweens::SpriteColor(renderer, engine::Color(c.r, c.g, c.b, target), duration);
  ThenB(t, std::move(func));
}

void LuaTween::FadeOutGraphic(engine::GameObject* go, float target, float duration, Func func) {
  if (!go) {
    engine::Log::Error("error,go is null");
    return;
  }
  auto* graphic = go->GetComponent<engine::Graphic>();
  // An object without a Graphic is passed over silently, while a null go is logged.
  if (!graphic) return;
  Tween t = Tweens::GraphicAlpha(graphic, target, duration);
  ThenB(t, std::move(func));
}

void LuaTween::ScaleTo(engine::Transform* tr, float target, float duration, int easetype, Func func) {
  if (!tr) return;
  Tween t = Tweens::ScaleUniform(tr, target, duration);
  t.CurveCode(easetype);
  ThenA(t, std::move(func));
}

void LuaTween::ScaleToDelay(engine::Transform* tr, float target, float duration, float delay, int easetype, Func func) {
  if (!tr) return;
  Tween t = Tweens::ScaleUniform(tr, target, duration);
  t.CurveCode(easetype).Wait(delay);
  ThenA(t, std::move(func));
}

void LuaTween::ScaleToEx(engine::Transform* tr, float x, float y, float z, float duration, int easetype, Func func) {
  if (!tr) return;
  Tween t = Tweens::Scale(tr, Vector3(x, y, z), duration);
  t.CurveCode(easetype);
  // Attached in style B, unlike ScaleTo and ScaleToDelay: a function that is not live now still
  // gets a completion step, which does nothing if it is not live then either.
  ThenB(t, std::move(func));
}

void LuaTween::KillTween(engine::Transform* tr) {
  // Matches tweens by tr as their target. GradualNum and the slider operations hand their Text or
  // Slider to the tween instead of tr.
  if (tr) engine::TweenManager::Current().StopByTarget(tr, true);
}

void LuaTween::KillTweenByID(engine::Transform* tr) {
  // Builds the id from tr the same way FadeOutSpine does, so the same Transform must be passed to
  // both.
  if (tr) engine::TweenManager::Current().StopById(engine::TweenId::Of(tr), true);
}

}  // namespace LuaFramework
