#pragma once
// ScrollTween: the easing selector of ScrollList jumps. 0 immediate, 1 linear,
// 2 spring, then 3 to 32 the curves quad, cubic, quart, quint, sine, expo,
// circ, bounce, back and elastic, each as in, out, in-out.

namespace engine {

class ScrollTween {
 public:
  static constexpr int kImmediate = 0;
  static constexpr int kLinear = 1;
  static constexpr int kSpring = 2;
  static constexpr int kLast = 32;
  // Progress 0..1 (clamped) eased by type; an unknown type is linear.
  static float Evaluate(int type, float t);
};

}  // namespace engine
