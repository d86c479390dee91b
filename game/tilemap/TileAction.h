#pragma once
// TileAction: a batch of cell changes on a live tile map that can be applied
// and reverted (the brush's unit of undo).

#include <cstdint>
#include <vector>

namespace TileWorld {

class TileMap;

class TileAction {
 public:
  struct TileData {
    int32_t Tile_x = 0;
    int32_t Tile_y = 0;
    int32_t Tile_type = -1;
    int32_t Tile_layer = 0;
    int32_t Tile_type_prev = -1;
  };
  std::vector<TileData> aTileData;

  // Adds one change; ids below -1, unknown or invisible layers and fog or
  // object layers are ignored.
  void Push(TileMap& map, int tile_x, int tile_y, int tileId, int tile_layer);
  // Applies the changes in order (remembering each previous id), then rebuilds
  // the queued chunks at once.
  void DoAction(TileMap& map);
  // Restores the previous ids in the same order, then rebuilds.
  void UndoAction(TileMap& map);
  // Pushes every change of other shifted by (tile_x, tile_y).
  void CopyRelative(TileMap& map, const TileAction& other, int tile_x, int tile_y);
  // Moves the changes on layer to layer + 1, then drops the empty ones there.
  void BecomeOverlay(int layer);
};

}  // namespace TileWorld
