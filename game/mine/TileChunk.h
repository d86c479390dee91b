#pragma once
// Mine::TileChunk: draws the whole hex field of its HexMap as one mesh with
// one material: per cell four vertices (an axis-aligned 0.38 x 0.64
// rectangle around the centre) and six indices, the cell's status picking a
// quarter of a 2 x 2 atlas. The vertex arrays exist only while the mesh is
// filled. The chunk owns its mesh and destroys it with itself.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/mine/NodeStatus.h"

#include <cstdint>
#include <string>

namespace Mine {

class HexMap;

class TileChunk final : public engine::Behaviour {
  ENGINE_TYPE(TileChunk)

 public:
  // Texture corner (U, V) of a status's atlas quarter; unknown values draw as
  // Untapped.
  static engine::Vector2 AtlasCorner(NodeStatus status);

  // The material of a map that has none: a built-in 2 x 2 atlas with one
  // colour per status (Untapped grey, Walked sand, Stand green, Around blue).
  static engine::Material* DefaultStatusMaterial();

  // Remembers map and its size, sets up the renderer (the map's material or
  // the default status material, no shadows) and the mesh holder on this object, then fills the mesh.
  void Configure(HexMap* map);
  // Rebuilds the mesh from the map's cells in their build order.
  void RefreshTileData();

  bool Visible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }
  // The renderer's sorting order and layer name; throw std::logic_error before
  // Configure gave the chunk a renderer.
  int SortingOrder() const;
  void SetSortingOrder(int order);
  std::string SortingLayer() const;
  void SetSortingLayer(std::string name);

  HexMap* map() const;
  engine::Mesh* mesh() const { return m_mesh.get(); }
  engine::MeshRenderer* meshRenderer() const { return m_renderer.get(); }

  int32_t columns = 0;
  int32_t rows = 0;

  void OnDestroy() override;

 private:
  engine::MeshRenderer& Renderer() const;

  engine::Ref<HexMap> m_map;
  engine::Ref<engine::MeshFilter> m_meshFilter;
  engine::Ref<engine::MeshRenderer> m_renderer;
  engine::Ref<engine::Mesh> m_mesh;
  bool m_visible = false;
};

}  // namespace Mine
