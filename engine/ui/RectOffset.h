#pragma once
// RectOffset: insets of a rectangle's four edges, in canvas units.

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

}  // namespace engine
