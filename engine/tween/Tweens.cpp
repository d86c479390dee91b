/*
 * Builds each tween as a TweenState with two closures: begin captures the starting value, and
 * apply writes the value for eased progress e plus a number of whole loops. Plain values share
 * ValueTween, while rotation, punch and spiral fill in their own closures because their paths are
 * not a simple blend. Every factory ends by handing the state to the current TweenManager, so one
 * must exist before the call. The closures for engine objects keep raw pointers, and the same
 * object is recorded as the target.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {
namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// One name for all value types lets ValueTween add colours channel by channel with the same code
// as numbers. Channels are not clamped.
float Add(float a, float b) { return a + b; }
Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// A negative duration becomes 0. With a null target hasTarget is left alone, so the tween is bound
// to no object.
std::shared_ptr<TweenState> NewState(float duration, Object* target) {
  auto s = std::make_shared<TweenState>();
  s->duration = duration > 0 ? duration : 0;
  if (target) {
    s->hasTarget = true;
    s->target = target;
  }
  return s;
}

// A tween of a value of type T from its value at start to `to`.
template <class T>
Tween ValueTween(std::function<T()> get, std::function<void(T)> set, T to, float duration, Object* target) {
  auto s = NewState(duration, target);
  struct Span {
    T from{}, to{};
  };
  // begin and apply are separate closures; sharing the span through a pointer lets apply see the
  // start that begin stored.
  auto span = std::make_shared<Span>();
  span->to = to;
  s->begin = [span, get, to](bool relative) {
    // The start is read when begin runs, not when the factory is called, so changes made in
    // between count.
    span->from = get();
    // The captured `to` stays untouched, so running begin again does not build on an earlier
    // result. Relative from 2 with `to` 3 ends at 5.
    span->to = relative ? Add(span->from, to) : to;
  };
  s->apply = [span, set](float e, int loops) {
    // Each loop shifts the result by one whole delta: from 0 to 10 with e 0.5 and loops 2 gives 5
    // + 20 = 25. With loops 0 it is the plain blend.
    T delta = Add(span->to, span->from * -1.0f);
    set(Add(Lerp(span->from, span->to, e), delta * static_cast<float>(loops)));
  };
  return TweenManager::Current().Add(std::move(s));
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float Round(float v) { return std::round(v); }

// The alpha of anything with a colour.
template <class T>
Tween AlphaTween(T* obj, float to, float duration) {
  return ValueTween<float>([obj] { return obj->color().a; },
                           [obj](float a) {
                             // The colour is read afresh at each step, so red, green and blue
                             // changes made elsewhere during the tween survive.
                             Color c = obj->color();
                             c.a = a;
                             obj->set_color(c);
                           },
                           to, duration, obj);
}

}  // namespace

Tween Tweens::MoveLocal(Transform* t, Vector3 to, float duration) {
  return ValueTween<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->set_localPosition(v); }, to,
                             duration, t);
}

// Writes a world position at each step, so the object does not follow a parent that moves
// meanwhile; MoveLocal does.
Tween Tweens::Move(Transform* t, Vector3 to, float duration) {
  return ValueTween<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, to, duration, t);
}

Tween Tweens::RotateLocal(Transform* t, Vector3 euler, float duration, RotateMode mode) {
  auto s = NewState(duration, t);
  struct Span {
    Vector3 from, delta;
  };
  auto span = std::make_shared<Span>();
  s->begin = [span, t, euler, mode](bool relative) {
    span->from = t->localEulerAngles();
    // Relative wins over mode: the angles are then the turn itself, and the start only serves as
    // its base.
    if (relative) {
      span->delta = euler;
    } else if (mode == RotateMode::Shortest) {
      // From 350 to 10 degrees this turns by +20.
      span->delta = {Mathf::DeltaAngle(span->from.x, euler.x), Mathf::DeltaAngle(span->from.y, euler.y),
                     Mathf::DeltaAngle(span->from.z, euler.z)};
    } else {
      // Here 350 to 10 turns by -340, and a goal of 720 from 0 makes two full turns.
      span->delta = euler - span->from;
    }
  };
  s->apply = [span, t](float e, int loops) {
    // Loops add whole turns of delta: with delta 90, e 0.5 and loops 1 the angle is 135 past the
    // start.
    t->set_localEulerAngles(span->from + span->delta * (e + static_cast<float>(loops)));
  };
  return TweenManager::Current().Add(std::move(s));
}

Tween Tweens::ScaleUniform(Transform* t, float to, float duration) { return Scale(t, {to, to, to}, duration); }

Tween Tweens::Scale(Transform* t, Vector3 to, float duration) {
  return ValueTween<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->set_localScale(v); }, to, duration,
                             t);
}

Tween Tweens::Punch(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity, bool snapping) {
  auto s = NewState(duration, t);
  s->ease = Ease::Linear;
  auto origin = std::make_shared<Vector3>();
  float k = Mathf::Clamp01(elasticity);
  // With zero swings the sine would stay 0 and nothing would move, so at least one is used.
  int swings = vibrato > 0 ? vibrato : 1;
  s->begin = [origin, t](bool) { *origin = t->localPosition(); };
  // The loop count is ignored, so each loop repeats the same shake around the stored origin
  // instead of drifting.
  s->apply = [origin, t, punch, k, swings, snapping](float e, int) {
    // The factor (1 - e) shrinks the swings and brings the offset to 0 at e 1. With 10 swings, e
    // 0.05 gives sin(pi/2) * 0.95 = 0.95 of punch.
    float wave = std::sin(e * static_cast<float>(swings) * Mathf::PI) * (1 - e);
    // Negative values are the swings past the start; with k 0 the object stays on the punch side.
    if (wave < 0) wave *= k;
    Vector3 p = *origin + punch * wave;
    // Rounds the whole local position, not just the offset.
    if (snapping) p = {Round(p.x), Round(p.y), Round(p.z)};
    t->set_localPosition(p);
  };
  return TweenManager::Current().Add(std::move(s));
}

Tween Tweens::Spiral(Transform* t, float duration, Vector3 axis, SpiralMode mode, float speed, float frequency,
                     float depth, bool snapping) {
  auto s = NewState(duration, t);
  s->ease = Ease::Linear;
  auto origin = std::make_shared<Vector3>();
  // A zero axis has no direction to normalise, so forward stands in.
  Vector3 n = axis.sqrMagnitude() > 0 ? axis.normalized() : Vector3::forward();
  // The helper must not be nearly parallel to n, or the cross product would shrink towards zero
  // and give no usable direction.
  Vector3 helper = std::fabs(n.y) < 0.99f ? Vector3::up() : Vector3::right();
  Vector3 u = Vector3::Cross(helper, n).normalized();
  // u and w are perpendicular unit vectors spanning the plane of the circle.
  Vector3 w = Vector3::Cross(n, u);
  // Copied out so that apply captures the number and not s; a state holding a closure that holds
  // the state would never be freed.
  float total = s->duration;
  s->begin = [origin, t](bool) { *origin = t->localPosition(); };
  s->apply = [=](float e, int) {
    // ExpandThenContract peaks at e 0.5 and mirrors back: e 0.75 gives 0.25, the same as e 0.25.
    float along = mode == SpiralMode::Expand ? e : (e < 0.5f ? e : 1 - e);
    // With speed 2 over 3 seconds, e 0.5 gives a radius of 3.
    float radius = speed * along * total;
    float angle = 2 * Mathf::PI * frequency * e;
    // The radius is 0 at e 0, so the path starts at the origin. The shift along n keeps growing
    // even while the radius contracts.
    Vector3 p = *origin + (u * std::cos(angle) + w * std::sin(angle)) * radius + n * (depth * e);
    if (snapping) p = {Round(p.x), Round(p.y), Round(p.z)};
    t->set_localPosition(p);
  };
  return TweenManager::Current().Add(std::move(s));
}

Tween Tweens::AnchoredPosition(RectTransform* rt, Vector2 to, float duration) {
  return ValueTween<Vector2>([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->set_anchoredPosition(v); },
                             to, duration, rt);
}

Tween Tweens::SizeDelta(RectTransform* rt, Vector2 to, float duration) {
  return ValueTween<Vector2>([rt] { return rt->sizeDelta(); }, [rt](Vector2 v) { rt->set_sizeDelta(v); }, to, duration,
                             rt);
}

Tween Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                    Object* target) {
  return ValueTween<float>(std::move(get), std::move(set), to, duration, target);
}

Tween Tweens::Int(std::function<int()> get, std::function<void(int)> set, int to, float duration, Object* target) {
  // Interpolates in float and rounds only what the setter receives, so rounding never feeds back
  // into the motion. Whole numbers are exact up to 16,777,216.
  return ValueTween<float>([get] { return static_cast<float>(get()); },
                           [set](float v) { set(static_cast<int>(std::lround(v))); }, static_cast<float>(to), duration,
                           target);
}

Tween Tweens::Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration,
                     Object* target) {
  return ValueTween<Vector3>(std::move(get), std::move(set), to, duration, target);
}

Tween Tweens::GraphicColor(Graphic* g, Color to, float duration) {
  return ValueTween<Color>([g] { return g->color(); }, [g](Color c) { g->set_color(c); }, to, duration, g);
}

Tween Tweens::GraphicAlpha(Graphic* g, float to, float duration) { return AlphaTween(g, to, duration); }

Tween Tweens::SpriteColor(SpriteRenderer* r, Color to, float duration) {
  return ValueTween<Color>([r] { return r->color(); }, [r](Color c) { r->set_color(c); }, to, duration, r);
}

Tween Tweens::SpriteAlpha(SpriteRenderer* r, float to, float duration) { return AlphaTween(r, to, duration); }

Tween Tweens::MaterialColor(Material* m, Color to, float duration) {
  // Writes to the material itself, so everything drawn with that material changes colour.
  return ValueTween<Color>([m] { return m->color(); }, [m](Color c) { m->set_color(c); }, to, duration, m);
}

Tween Tweens::MaterialAlpha(Material* m, float to, float duration) { return AlphaTween(m, to, duration); }

Tween Tweens::Fill(Image* image, float to, float duration) {
  return ValueTween<float>([image] { return image->fillAmount(); }, [image](float v) { image->set_fillAmount(v); }, to,
                           duration, image);
}

}  // namespace engine
