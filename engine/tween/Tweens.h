#pragma once
// Tweens: factories of the tweens the engine offers, each started at once on
// the current engine's TweenManager and targeting the object it animates (so
// stopping by target reaches it). Durations in seconds.

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace engine {

class Graphic;
class Image;
class Material;
class RectTransform;
class SpriteRenderer;
class Transform;

enum class RotateMode {
  Shortest = 0,  // each angle the short way round, never more than 180 degrees
  Full = 1,      // the whole difference, beyond 360 degrees when asked
};
enum class SpiralMode { Expand = 0, ExpandThenContract = 1 };

class Tweens {
 public:
  static Tween MoveLocal(Transform* t, Vector3 to, float duration);
  static Tween Move(Transform* t, Vector3 to, float duration);
  // Local Euler angles; relative tweens turn by the given angles.
  static Tween RotateLocal(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Shortest);
  static Tween ScaleUniform(Transform* t, float to, float duration);
  static Tween Scale(Transform* t, Vector3 to, float duration);
  // Shakes the local position by punch and back to where it was: vibrato
  // half-swings that die away linearly; elasticity (0..1) scales the swings
  // back past the start; snapping rounds to whole units. Linear by default.
  static Tween Punch(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1,
                     bool snapping = false);
  // Circles the local position around axis through its start: frequency turns
  // over the duration on a radius growing at speed units per second (and
  // shrinking back over the second half with ExpandThenContract), moving depth
  // units along the axis in total. Linear by default.
  static Tween Spiral(Transform* t, float duration, Vector3 axis, SpiralMode mode = SpiralMode::Expand, float speed = 1,
                      float frequency = 10, float depth = 0, bool snapping = false);
  static Tween AnchoredPosition(RectTransform* rt, Vector2 to, float duration);
  static Tween SizeDelta(RectTransform* rt, Vector2 to, float duration);

  // Any value through a getter and a setter; target (optional) is what
  // stopping by target reaches.
  static Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                     Object* target = nullptr);
  // Integer steps, rounded to the nearest whole number.
  static Tween Int(std::function<int()> get, std::function<void(int)> set, int to, float duration,
                   Object* target = nullptr);
  static Tween Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration,
                      Object* target = nullptr);

  static Tween GraphicColor(Graphic* g, Color to, float duration);
  static Tween GraphicAlpha(Graphic* g, float to, float duration);
  static Tween SpriteColor(SpriteRenderer* r, Color to, float duration);
  static Tween SpriteAlpha(SpriteRenderer* r, float to, float duration);
  static Tween MaterialColor(Material* m, Color to, float duration);
  static Tween MaterialAlpha(Material* m, float to, float duration);
  static Tween Fill(Image* image, float to, float duration);
};

}  // namespace engine
