/*
 * Holds the neighbour and diagonal offset tables with their index-checked lookups, and the cube
 * length that distances are built on.
 */
#include "game/mine/Hex.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Mine {

// HexDir values refer to this order, and entries i and i + 3 are opposites, so reordering changes
// what a direction number means.
const std::array<Hex, 6> Hex::directions = {Hex(1, 0, -1), Hex(1, -1, 0), Hex(0, -1, 1),
                                            Hex(-1, 0, 1), Hex(-1, 1, 0), Hex(0, 1, -1)};
const std::array<Hex, 6> Hex::diagonals = {Hex(2, -1, -1), Hex(1, -2, 1),  Hex(-1, -1, 2),
                                           Hex(-2, 1, 1),  Hex(-1, 2, -1), Hex(1, 1, -2)};

namespace {
void CheckIndex(int direction) {
  if (direction < 0 || direction > 5)
    throw std::out_of_range("direction must be within 0..5, not " + std::to_string(direction));
}
}  // namespace

Hex Hex::Direction(int direction) {
  CheckIndex(direction);
  return directions[direction];
}

Hex Hex::DiagonalNeighbor(Hex hex, int direction) {
  CheckIndex(direction);
  return Add(hex, diagonals[direction]);
}

// The components sum to zero, so their absolute values add up to twice the step count: (2, -1, -1)
// gives 4 / 2 = 2.
int32_t Hex::Length(Hex hex) { return (std::abs(hex.q) + std::abs(hex.r) + std::abs(hex.s)) / 2; }

}  // namespace Mine
