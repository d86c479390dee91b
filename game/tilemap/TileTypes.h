#pragma once
// The kinds shared by the tile map's parts: layer kinds, collision kinds, tile
// kinds, and the record of one set cell.

#include <cstdint>

namespace TileWorld {

enum class eLayerType : int32_t { Ground = 0, Overlay = 1, Objects = 2, FogOfWar = 3 };

enum class eTileCollisionType : int32_t { EMPTY = -1, PASSABLE = 0, OVERLAY = 1, BLOCK = 2, _SIZE = 3 };

enum class eTileType : int32_t { ANIMATED = 0, GROUND = 1, BUILDINGS = 2, WALLS = 3, NORMAL = 4, OBJECTS = 5 };

// "Ground", "Overlay", "Objects", "FogOfWar"; parsing gives false for any other text.
const char* LayerTypeName(eLayerType type);
bool ParseLayerType(const char* text, eLayerType* out);

// One cell of one layer. Id -1 is an empty cell; in a fog layer Id is the
// packed fog value (four opacity bytes, little-endian).
struct Tile {
  int32_t TilesetIdx = 0;
  int32_t Id = -1;
  eTileType Type = eTileType::OBJECTS;
  int32_t TileX = 0;
  int32_t TileY = 0;
  int32_t Layer = 0;
  int32_t TilePartsIdx = 0;
};

}  // namespace TileWorld
