#pragma once
// The tile map's entry points for scripts, all on the live map (TileMap::Instance);
// scripts reach them as functions of LuaFramework.Util. Without a live map each
// answers its fallback (false, -1, zero, an empty record) and does nothing.

#include "engine/core/Vector.h"
#include "game/tilemap/TileTypes.h"

#include <functional>
#include <string>

namespace TileWorld {

class TileMapUtil {
 public:
  // Sets the dynamic flag and starts the asynchronous load; done runs with no
  // arguments once the map is decoded.
  static void LoadMap(bool dynamic, const std::string& tileset, const std::string& mapdata, std::function<void()> done);
  static void MoveBounds(int x, int y);
  // True exactly when the tile array of map layer 1 exists and holds no tile
  // at index pos.
  static bool CanMove(int pos);
  static engine::Vector3 GetTileCenterPosition(int tile_x, int tile_y);
  // The tile record of layer iLayer under a world position; an empty or outside
  // cell gives the empty record carrying those coordinates.
  static Tile GetAutoTileByPosition(engine::Vector3 position, int iLayer);
  // The cell index x + y * W under a world position; -1 outside the map on
  // any side.
  static int GetTileIdxByPosition(engine::Vector3 position);
  // The cell (x, y) under a world position; the zero vector outside the map on
  // any side.
  static engine::Vector2 GetTilePosition(engine::Vector3 position);
  static void RemoveFogOfWarWithFade(engine::Vector3 worldPosition, int sightLength);
};

}  // namespace TileWorld
