#pragma once
// TileChunkPool: the chunks a tile map is drawn with, 32 x 32 cells each, one
// node object per map layer. Chunks are created on demand, queued when their
// cells change and rebuilt once per frame; a dynamic map keeps only the chunks
// around one point.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace TileWorld {

class TileMap;
class TileChunk;

class TileChunkPool : public engine::Behaviour {
  ENGINE_TYPE(TileChunkPool)

 public:
  static constexpr int k_TileChunkWidth = 32;
  static constexpr int k_TileChunkHeight = 32;
  static constexpr int k_Radius = 12;

  class TileChunkLayer {
   public:
    engine::Ref<engine::GameObject> ObjNode;
    std::vector<engine::Ref<TileChunk>> TileChunks;

    int SortingOrder() const { return _sortingOrder; }
    void set_SortingOrder(int order);
    const std::string& SortingLayer() const { return _sortingLayer; }
    void set_SortingLayer(const std::string& layer);

   private:
    int _sortingOrder = 0;
    std::string _sortingLayer = "Default";
  };

  int m_rowTotalChunk = 0;
  std::vector<TileChunkLayer> TileChunkLayers;
  std::vector<engine::Ref<TileChunk>> m_tileChunkToBeUpdated;

  TileMap* map() const { return m_autoTileMap.get(); }

  void Initialize(TileMap* autoTileMap);
  void MarkUpdatedTile(int tileX, int tileY, int layer);
  void MarkLayerChunksForUpdate(int layer);
  void UpdateChunks();
  // Keeps the chunks holding the corners (x +- 12, y +- 12), each clamped into
  // the map, and destroys the layer's other chunks.
  void UpdateVisiableChunks(int x, int y, int layer);
  void CreateLayers(int totalLayers);

  // The chunk holding the cell, created (and queued) when missing; null for a
  // cell outside the map.
  TileChunk* _GetTileChunk(int tileX, int tileY, int layer);
  TileChunkLayer& _GetTileChunkLayer(int layer);
  TileChunkLayer& _CreateTileChunkLayer(int layer);
  // Chunk slots per layer for a map of width x height cells: 0 without cells,
  // and 0 (logged) past the record's cell bound.
  static size_t ChunkSlotCount(int width, int height);

 private:
  engine::Ref<TileMap> m_autoTileMap;
};

}  // namespace TileWorld
