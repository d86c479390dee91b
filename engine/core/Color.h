/*
 * Provides float colours for blending and scaling, and a packed form with one byte per channel.
 * Color32::From and ToColor convert between them; the float operators do not clamp, so values
 * outside [0, 1] are only cut off on the way to bytes.
 */
#pragma once
// Colours with float channels in [0, 1], and 8-bit colours.

#include "engine/core/Mathf.h"

#include <cstdint>
#include <string>

namespace engine {

struct Color {
  // A default Color is fully transparent, whereas giving just three channels makes an opaque one.
  float r = 0, g = 0, b = 0, a = 0;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  static Color Lerp(Color a, Color b, float t) {
    // Clamping stops extrapolation: t = 1.5 gives b.
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }

  // "RGBA(r, g, b, a)" with three decimals, as the engine prints colours.
  std::string ToString() const;

  friend bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Alpha is scaled too, so white times 0.5 is also half transparent.
inline Color operator*(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  static Color32 From(Color c) {
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 128, and 1.0 becomes
    // 255.5, cut to 255.
    auto q = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
  }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  friend constexpr bool operator==(Color32 x, Color32 y) = default;
};

}  // namespace engine
