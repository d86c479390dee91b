#pragma once
// TileChunk: the mesh of one chunk of one tile map layer. Ordinary layers draw
// the tileset's pictures of their non-empty cells; the fog layer draws every
// cell as a black quad whose alpha is the cell's first fog byte (clear for
// the chunk's cells past the map's edge).

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Material;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

namespace TileWorld {

class TileMap;

class TileChunk : public engine::Behaviour {
  ENGINE_TYPE(TileChunk)

 public:
  TileMap* MyAutoTileMap() const { return map_.get(); }
  bool Visible() const { return m_visiable; }
  void set_Visible(bool v) { m_visiable = v; }
  int TileWidth = 8;
  int TileHeight = 4;
  int MapLayerIdx = 0;
  int StartTileX = 0;
  int StartTileY = 0;
  int fff = 0;
  // In the pool's rebuild queue (so marking a chunk twice queues it once).
  bool queued = false;

  int SortingOrder() const;
  void set_SortingOrder(int order);
  std::string SortingLayer() const;
  void set_SortingLayer(const std::string& layer);

  void Configure(TileMap* autoTileMap, int layer, int startTileX, int startTileY, int tileChunkWidth,
                 int tileChunkHeight);
  void RefreshTileData();

  // The material every fog chunk shares: "Sprites/Default" over a 1 x 1 grey texture.
  static engine::Material* FogOfWarMaterial();

  void OnDestroy() override;

 private:
  void FillTiles();
  void FillFog();

  engine::Ref<TileMap> map_;
  bool m_visiable = false;
  engine::Ref<engine::MeshFilter> m_meshFilter;
  engine::Ref<engine::MeshRenderer> renderer_;
  // Filled only while the mesh is rebuilt.
  std::vector<engine::Vector3> m_vertices;
  std::vector<engine::Vector2> m_uv;
  std::vector<uint32_t> m_triangles;
  std::vector<engine::Color32> m_colors;
};

}  // namespace TileWorld
