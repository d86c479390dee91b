#pragma once
// Neighbour directions of a cell. Only E..NW (1..6) name a neighbour: value d
// selects Hex::directions[d - 1]. The offsets, not the names, define where a
// neighbour lies (the drawn field is turned by the map's rotation).

namespace Mine {

enum class HexDir { E = 1, SE = 2, S = 3, SW = 4, W = 5, NW = 6, N = 7, NS = 8 };

}  // namespace Mine
