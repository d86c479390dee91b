#pragma once
// Hex: the integer cube coordinate of a mine cell (q + r + s = 0), and the pure
// arithmetic on it. A cell's id is q + 1000 * r; it is unique on the field the
// map builds (q within -47..120, r within 0..94) and no cell has the id -1.

#include <array>
#include <cstdint>

namespace Mine {

struct Hex {
  int32_t q = 0;
  int32_t r = 0;
  int32_t s = 0;

  constexpr Hex() = default;
  constexpr Hex(int32_t q_, int32_t r_) : q(q_), r(r_), s(-q_ - r_) {}
  constexpr Hex(int32_t q_, int32_t r_, int32_t s_) : q(q_), r(r_), s(s_) {}

  // q + 1000 * r, wrapping on overflow rather than invoking undefined behaviour.
  constexpr int32_t ID() const {
    return static_cast<int32_t>(static_cast<uint32_t>(q) + 1000u * static_cast<uint32_t>(r));
  }

  // The six neighbour offsets and the six diagonal offsets, indexed 0..5.
  static const std::array<Hex, 6> directions;
  static const std::array<Hex, 6> diagonals;

  static constexpr Hex Add(Hex a, Hex b) { return {a.q + b.q, a.r + b.r, a.s + b.s}; }
  static constexpr Hex Subtract(Hex a, Hex b) { return {a.q - b.q, a.r - b.r, a.s - b.s}; }
  static constexpr Hex Scale(Hex a, int32_t k) { return {a.q * k, a.r * k, a.s * k}; }
  // directions[direction]; throws std::out_of_range outside 0..5.
  static Hex Direction(int direction);
  static Hex Neighbor(Hex hex, int direction) { return Add(hex, Direction(direction)); }
  // hex + diagonals[direction]; throws std::out_of_range outside 0..5.
  static Hex DiagonalNeighbor(Hex hex, int direction);
  static int32_t Length(Hex hex);
  static int32_t Distance(Hex a, Hex b) { return Length(Subtract(a, b)); }

  friend constexpr bool operator==(Hex a, Hex b) = default;
};

}  // namespace Mine
