/*
 * Forwards static calls to whichever map TileMap::Instance returns at that moment, holding no
 * state of its own. The position queries go through the map's CellAt to turn a world position into
 * a cell, while the movement test reads the second layer's array directly.
 */
#include "game/tilemap/TileMapUtil.h"

#include "engine/core/Log.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/Tileset.h"

namespace TileWorld {

void TileMapUtil::LoadMap(bool dynamic, const std::string& tileset, const std::string& mapdata,
                          std::function<void()> done) {
  TileMap* map = TileMap::Instance();
  if (!map) {
    engine::Log::Error("Util.LoadMap failed, no TileMap in the scene");
    return;
  }
  // The flag is set before the load starts, so the load runs with it in place. Without a map, done
  // is never called.
  map->set_Dynamic(dynamic);
  map->LoadMapAsync(tileset, mapdata, std::move(done));
}

void TileMapUtil::MoveBounds(int x, int y) {
  if (TileMap* map = TileMap::Instance()) map->MoveBounds(x, y);
}

bool TileMapUtil::CanMove(int pos) {
  TileMap* map = TileMap::Instance();
  if (!map || map->TileLayers.size() < 2) return false;
  const auto& cells = map->TileLayers[1];
  // An index before the first cell or past the last one counts as free, so callers must do their
  // own map-bounds check.
  return pos < 0 || static_cast<size_t>(pos) >= cells.size() || !cells[static_cast<size_t>(pos)];
}

engine::Vector3 TileMapUtil::GetTileCenterPosition(int tile_x, int tile_y) {
  TileMap* map = TileMap::Instance();
  Tileset* tileset = map ? map->tileset() : nullptr;
  if (!tileset) return {};
  // Rows grow downwards in world space: with 1x1 world tiles, cell (2, 1) gives (2.5, -1.5, 0).
  return {(tile_x + 0.5f) * tileset->TileWorldWidth(), -(tile_y + 0.5f) * tileset->TileWorldHeight(), 0};
}

Tile TileMapUtil::GetAutoTileByPosition(engine::Vector3 position, int iLayer) {
  TileMap* map = TileMap::Instance();
  int x = 0, y = 0;
  bool outside = false;
  if (!map || !map->CellAt(position, true, &x, &y, &outside)) return Tile{};
  return map->GetAutoTile(x, y, iLayer);
}

int TileMapUtil::GetTileIdxByPosition(engine::Vector3 position) {
  TileMap* map = TileMap::Instance();
  int x = 0, y = 0;
  bool outside = false;
  if (!map || !map->CellAt(position, false, &x, &y, &outside) || outside || !map->IsValidAutoTilePos(x, y)) return -1;
  // On a map 10 cells wide, cell (3, 2) gives 23.
  return x + y * map->MapTileWidth();
}

engine::Vector2 TileMapUtil::GetTilePosition(engine::Vector3 position) {
  TileMap* map = TileMap::Instance();
  int x = 0, y = 0;
  bool outside = false;
  // The fallback equals cell (0, 0); GetTileIdxByPosition tells the two apart with -1.
  if (!map || !map->CellAt(position, false, &x, &y, &outside) || outside || !map->IsValidAutoTilePos(x, y)) return {};
  return {static_cast<float>(x), static_cast<float>(y)};
}

void TileMapUtil::RemoveFogOfWarWithFade(engine::Vector3 worldPosition, int sightLength) {
  if (TileMap* map = TileMap::Instance()) map->RemoveFogOfWarWithFade(worldPosition, sightLength);
}

}  // namespace TileWorld
