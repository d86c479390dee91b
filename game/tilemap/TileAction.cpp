/*
 * Records cell changes and replays them on a map in either direction, with chunk rebuilding left
 * to the end of each batch.
 */
#include "game/tilemap/TileAction.h"

#include "game/tilemap/TileMap.h"

#include <algorithm>

namespace TileWorld {

void TileAction::Push(TileMap& map, int tile_x, int tile_y, int tileId, int tile_layer) {
  if (tileId < -1 || tile_layer < 0 || tile_layer >= map.GetLayerCount()) return;
  const TileMap::MapLayer& layer = map.MapLayers[static_cast<size_t>(tile_layer)];
  if (!layer.Visible || layer.LayerType == eLayerType::FogOfWar || layer.LayerType == eLayerType::Objects) return;
  // The previous id stays -1 until DoAction reads the real one from the map.
  aTileData.push_back(TileData{tile_x, tile_y, tileId, tile_layer, -1});
}

void TileAction::DoAction(TileMap& map) {
  for (TileData& d : aTileData) {
    // Read before the write, and again on every redo: a cell going from 5 to 9 stores 5 for the
    // undo.
    d.Tile_type_prev = map.GetAutoTile(d.Tile_x, d.Tile_y, d.Tile_layer).Id;
    map.SetAutoTile(d.Tile_x, d.Tile_y, d.Tile_type, d.Tile_layer, true);
  }
  map.UpdateChunks();
}

void TileAction::UndoAction(TileMap& map) {
  for (const TileData& d : aTileData) map.SetAutoTile(d.Tile_x, d.Tile_y, d.Tile_type_prev, d.Tile_layer, true);
  map.UpdateChunks();
}

void TileAction::CopyRelative(TileMap& map, const TileAction& other, int tile_x, int tile_y) {
  // Going through Push applies this map's layer checks; previous ids are not copied.
  for (const TileData& d : other.aTileData) Push(map, d.Tile_x + tile_x, d.Tile_y + tile_y, d.Tile_type, d.Tile_layer);
}

void TileAction::BecomeOverlay(int layer) {
  for (TileData& d : aTileData)
    if (d.Tile_layer == layer) d.Tile_layer = layer + 1;
  // Also drops empty changes that were on the upper layer already. With layer 0, entries (layer 0,
  // id 7), (0, -1) and (1, -1) leave just (1, 7).
  std::erase_if(aTileData, [&](const TileData& d) { return d.Tile_layer == layer + 1 && d.Tile_type == -1; });
}

}  // namespace TileWorld
