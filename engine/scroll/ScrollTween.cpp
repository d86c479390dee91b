#include "engine/scroll/ScrollTween.h"

#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The list's curve families in selector order, as the in variant of the tween
// library's curves (out and in-out follow it there).
constexpr Ease kFamilies[] = {Ease::InQuad, Ease::InCubic, Ease::InQuart,  Ease::InQuint, Ease::InSine,
                              Ease::InExpo, Ease::InCirc,  Ease::InBounce, Ease::InBack,  Ease::InElastic};

float Spring(float t) {
  // A damped spring settling on 1.
  return 1 - std::cos(t * 3.14159265f * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f);
}

}  // namespace

float ScrollTween::Evaluate(int type, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t >= 1) return 1;
  if (type == kSpring) return Spring(t);
  if (type < 3 || type > kLast) return t;
  int family = (type - 3) / 3, variant = (type - 3) % 3;
  return Easing::Evaluate(static_cast<Ease>(static_cast<int>(kFamilies[family]) + variant), t);
}

}  // namespace engine
