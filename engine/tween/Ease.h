#pragma once
// Easing curves by integer code. Every curve maps progress 0..1 to 0 at the
// start and 1 at the end; elastic and back curves overshoot in between.
//
//   0 Unset (the library default, OutQuad)   1 Linear
//   2-4   Sine      in, out, in-out           5-7   Quad     in, out, in-out
//   8-10  Cubic                               11-13 Quart
//   14-16 Quint                               17-19 Expo
//   20-22 Circ                                23-25 Elastic  (amplitude 1, period 0.3; in-out 0.45)
//   26-28 Back      (overshoot 1.70158)       29-31 Bounce
//   32-35 Flash, InFlash, OutFlash, InOutFlash: the curve (linear, quad in,
//         quad out, quad in-out) with three flashes towards the end value:
//         f(t) = c(t) + (1 - c(t)) * (1 - cos(6 pi t)) / 2

namespace engine {

enum class Ease {
  Unset = 0,
  Linear = 1,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};

class Easing {
 public:
  static constexpr Ease kDefault = Ease::OutQuad;
  static constexpr int kFlashes = 3;
  // The curve of a code; codes outside 0..35 mean Unset.
  static Ease FromCode(int code);
  // The curve at progress t (clamped to 0..1); Unset evaluates the default.
  static float Evaluate(Ease ease, float t);
};

}  // namespace engine
