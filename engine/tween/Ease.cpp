/*
 * Computes easing curves as pure functions of progress, with no state between calls. Evaluate
 * clamps the progress once and picks the formula; the helpers above it hold the shapes that
 * several curves share, and rely on that clamp. In-out curves split at 0.5 and scale two half-size
 * pieces so that they meet in the middle.
 */
#include "engine/tween/Ease.h"

#include "engine/core/Mathf.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;

// Four parabolas of equal steepness, the last three centred on the time subtracted and lowest at
// the constant added. For t = 0.5 the second applies: t becomes about -0.045, and 7.5625 * t * t +
// 0.75 gives about 0.766.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// A sine under an exponential envelope. The quarter-period shift puts the sine at -1 where the
// envelope is 1, so the out form starts at -1 + 1 = 0 and the in form ends at 1. At the other end
// the envelope is still about 0.001, hence the early returns.
float Elastic(float t, float period, bool in) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  float s = period / 4;
  if (in) {
    float u = t - 1;
    return -std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / period);
  }
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

// The cosine term swings between 0 and 1 and blends the curve towards 1. With three flashes, t =
// 1/6 gives 1 whatever the curve, and t = 1/3 gives the bare curve value.
float Flash(float curve, float t) { return curve + (1 - curve) * (1 - std::cos(2 * kPi * Easing::kFlashes * t)) / 2; }

float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }

}  // namespace

Ease Easing::FromCode(int code) {
  // The bound is the last enumerator, so a curve added after InOutFlash also needs this line
  // changed.
  if (code < 0 || code > static_cast<int>(Ease::InOutFlash)) return Ease::Unset;
  return static_cast<Ease>(code);
}

float Easing::Evaluate(Ease ease, float t) {
  // The circular curves would take the square root of a negative number outside 0..1, and the
  // exponential ones compare with exactly 0 and 1.
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Unset: return Evaluate(kDefault, t);
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return InOutQuad(t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return std::pow(t, 5.0f);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The power alone would give about 0.001 at t = 0, so the endpoint is returned exactly.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InElastic: return Elastic(t, 0.3f, true);
    case Ease::OutElastic: return Elastic(t, 0.3f, false);
    case Ease::InOutElastic:
      if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
      {
        // Progress is remapped to -1..1; both branches give 0.5 at u = 0, so the halves join
        // without a step.
        float p = 0.45f, s = p / 4, u = 2 * t - 1;
        if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * 2 * kPi / p);
        return 0.5f * std::pow(2.0f, -10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
      }
    // Dips below zero first: t = 0.5 gives about -0.088.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InOutBack: {
      float s = kBack * 1.525f;
      if (t < 0.5f) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
      float u = 2 * t - 2;
      return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Flash: return Flash(t, t);
    case Ease::InFlash: return Flash(t * t, t);
    case Ease::OutFlash: return Flash(1 - (1 - t) * (1 - t), t);
    case Ease::InOutFlash: return Flash(InOutQuad(t), t);
  }
  return t;
}

}  // namespace engine
