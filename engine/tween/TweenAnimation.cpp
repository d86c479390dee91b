/*
 * Builds a tween from the component's fields on first use and then drives that same tween through
 * its handle. Play, Restart and Finish build when no live tween exists; Pause and Rewind do
 * nothing then. Because the fields are read in Build, changing them later does not affect a tween
 * that is still alive.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween TweenAnimation::Build() {
  Transform* t = transform();
  auto* rt = t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
  Tween tween;
  switch (kind) {
    case Kind::LocalMove: tween = Tweens::MoveLocal(t, endValue, duration); break;
    case Kind::Move: tween = Tweens::Move(t, endValue, duration); break;
    case Kind::LocalRotate: tween = Tweens::RotateLocal(t, endValue, duration); break;
    case Kind::Scale:
      // A zero endValue selects uniform scaling: endFloat 0.5 scales to 0.5 on all axes, and
      // leaving both at zero shrinks the object to nothing.
      tween =
          endValue == Vector3() ? Tweens::ScaleUniform(t, endFloat, duration) : Tweens::Scale(t, endValue, duration);
      break;
    case Kind::Punch: tween = Tweens::Punch(t, endValue, duration); break;
    case Kind::AnchoredPosition:
      if (rt) tween = Tweens::AnchoredPosition(rt, {endValue.x, endValue.y}, duration);
      break;
    case Kind::SizeDelta:
      if (rt) tween = Tweens::SizeDelta(rt, {endValue.x, endValue.y}, duration);
      break;
    case Kind::Color:
    case Kind::Fade:
      // A Graphic takes precedence when the object also has a SpriteRenderer.
      if (Graphic* g = GetComponent<Graphic>()) {
        tween = kind == Kind::Color ? Tweens::GraphicColor(g, endColor, duration)
                                    : Tweens::GraphicAlpha(g, endFloat, duration);
      } else if (auto* sr = GetComponent<SpriteRenderer>()) {
        tween = kind == Kind::Color ? Tweens::SpriteColor(sr, endColor, duration)
                                    : Tweens::SpriteAlpha(sr, endFloat, duration);
      }
      break;
    case Kind::Fill:
      if (Image* img = GetComponent<Image>()) tween = Tweens::Fill(img, endFloat, duration);
      break;
  }
  // Reached with an empty handle when the object lacks the component or rect transform its kind
  // needs.
  if (!tween.alive()) {
    Log::Warning("TweenAnimation on " + gameObject()->Path() + ": nothing to animate");
    return tween;
  }
  // Code 0 leaves a punch with the curve its factory gave it; other kinds get Unset, which
  // evaluates as the default.
  if (easeCode != 0 || (kind != Kind::Punch)) tween.CurveCode(easeCode);
  // Keeping the tween leaves the handle alive after completion. Otherwise Play would build a new
  // one starting from the value reached.
  tween.Wait(delay).Relative(relative).Repeat(loops, loopMode).IgnoreTimeScale(ignoreTimeScale).KeepWhenDone();
  return tween;
}

void TweenAnimation::Play() {
  if (!tween_.alive()) {
    tween_ = Build();
    return;
  }
  // Tween::Play ignores finished tweens, so replaying needs Restart.
  if (tween_.finished()) {
    tween_.Restart();
  } else {
    tween_.Play();
  }
}

void TweenAnimation::Pause() { tween_.Pause(); }

void TweenAnimation::Rewind() { tween_.Rewind(); }

void TweenAnimation::Restart() {
  if (!tween_.alive()) {
    Play();
    return;
  }
  tween_.Restart();
}

void TweenAnimation::Finish() {
  if (!tween_.alive()) tween_ = Build();
  tween_.Finish();
}

void TweenAnimation::Start() {
  if (autoPlay) Play();
}

// Stops without running the completion callback.
void TweenAnimation::OnDestroy() { tween_.Stop(); }

}  // namespace engine
