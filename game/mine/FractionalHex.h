#pragma once
// FractionalHex: a continuous cube coordinate, before rounding to a cell.

#include "game/mine/Hex.h"

#include <optional>
#include <vector>

namespace Mine {

struct FractionalHex {
  double q = 0;
  double r = 0;
  double s = 0;

  constexpr FractionalHex() = default;
  constexpr FractionalHex(double q_, double r_, double s_) : q(q_), r(r_), s(s_) {}

  // The cell containing h: each component to its nearest integer (halves to
  // even), then the one with the largest rounding error recomputed from the
  // other two (s on ties). h must be representable (see TryHexRound).
  static Hex HexRound(FractionalHex h);
  // HexRound, or nothing when h is not finite or lies so far out that its cell
  // or the cell's id would not fit 32 bits.
  static std::optional<Hex> TryHexRound(FractionalHex h);
  // a * (1 - t) + b * t per component.
  static FractionalHex HexLerp(FractionalHex a, FractionalHex b, double t);
  // The Distance(a, b) + 1 cells of the line from a to b, ends included.
  static std::vector<Hex> HexLinedraw(Hex a, Hex b);
};

}  // namespace Mine
