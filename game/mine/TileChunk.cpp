/*
 * Turns the map's cells into one mesh of textured quads. Configure must run first: it attaches the
 * renderer and mesh filter, then fills the mesh, and later status changes show only after another
 * RefreshTileData. AtlasCorner ties the two halves together, as the built-in atlas is painted and
 * the quads are mapped through the same corners. A map with its own material needs an atlas laid
 * out the same way.
 */
#include "game/mine/TileChunk.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/mine/HexMap.h"
#include "game/mine/HexNode.h"

#include <stdexcept>
#include <vector>

namespace Mine {

engine::Vector2 TileChunk::AtlasCorner(NodeStatus status) {
  switch (status) {
    case NodeStatus::Walked: return {0.5f, 0};
    case NodeStatus::Stand: return {0.5f, 0.5f};
    case NodeStatus::Around: return {0, 0};
    default: return {0, 0.5f};
  }
}

engine::Material* TileChunk::DefaultStatusMaterial() {
  // Shared by all chunks that lack a material, and built again if the slot is found empty.
  static engine::Ref<engine::Material> slot;
  if (!slot) {
    // One 16 x 16 quarter per status, each with a darker rim so neighbouring
    // cells stay apart.
    constexpr int kSize = 32, kQuarter = kSize / 2;
    const std::pair<NodeStatus, engine::Color32> colours[] = {{NodeStatus::Untapped, engine::Color32(90, 90, 100, 255)},
                                                              {NodeStatus::Walked, engine::Color32(200, 170, 110, 255)},
                                                              {NodeStatus::Stand, engine::Color32(80, 200, 90, 255)},
                                                              {NodeStatus::Around, engine::Color32(90, 150, 230, 255)}};
    std::vector<engine::Color32> pixels(kSize * kSize);
    for (const auto& [status, c] : colours) {
      const engine::Vector2 corner = AtlasCorner(status);
      // Corners are 0 or 0.5, so the products are exactly 0 or 16. Stand, at (0.5, 0.5), starts at
      // pixel 16 * 32 + 16 = 528.
      const int x0 = static_cast<int>(corner.x * kSize), y0 = static_cast<int>(corner.y * kSize);
      for (int y = 0; y < kQuarter; ++y)
        for (int x = 0; x < kQuarter; ++x) {
          const bool rim = x == 0 || y == 0 || x == kQuarter - 1 || y == kQuarter - 1;
          // Halving the channels gives the darker rim: 90, 90, 100 becomes 45, 45, 50, still
          // opaque.
          pixels[static_cast<size_t>((y0 + y) * kSize + x0 + x)] =
              rim ? engine::Color32(c.r / 2, c.g / 2, c.b / 2, 255) : c;
        }
    }
    auto& objects = engine::Engine::Current().objects();
    auto* atlas = objects.Create<engine::Texture2D>(kSize, kSize, std::move(pixels), "MineStatusAtlas");
    // Point filtering keeps a quarter's edge from blending with the status next to it.
    atlas->filterMode = engine::FilterMode::Point;
    auto* material = objects.Create<engine::Material>(engine::Shader::Find("Unlit/Transparent"), "MineStatus");
    material->set_mainTexture(atlas);
    slot = material;
  }
  return slot.get();
}

HexMap* TileChunk::map() const { return m_map.get(); }

// Can be called again: components already on the object are reused, and the mesh is refilled for
// the new map. A null map gives size 0, the default material and a mesh without cells.
void TileChunk::Configure(HexMap* map) {
  m_map = map;
  columns = map ? map->columns : 0;
  rows = map ? map->rows : 0;
  engine::GameObject* go = gameObject();
  engine::MeshRenderer* renderer = go->GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
  engine::Material* material = map ? map->material.get() : nullptr;
  renderer->set_sharedMaterial(material ? material : DefaultStatusMaterial());
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  m_renderer = renderer;
  engine::MeshFilter* filter = go->GetComponent<engine::MeshFilter>();
  if (!filter) filter = go->AddComponent<engine::MeshFilter>();
  // Has to be set before RefreshTileData, which returns at once without a filter.
  m_meshFilter = filter;
  RefreshTileData();
}

void TileChunk::RefreshTileData() {
  engine::MeshFilter* filter = m_meshFilter.get();
  if (!filter) return;
  // A mesh already on the filter is adopted, so its old content is cleared here and OnDestroy
  // destroys it with the chunk.
  engine::Mesh* mesh = filter->sharedMesh();
  if (!mesh) {
    mesh = engine::Engine::Current().objects().Create<engine::Mesh>("tilechunk");
    filter->set_sharedMesh(mesh);
  }
  m_mesh = mesh;
  mesh->Clear();

  HexMap* map = m_map.get();
  size_t cells = map ? map->Nodes().size() : 0;
  // Sized up front so each cell writes to its own slots: cell i owns vertices 4i to 4i + 3 and
  // indices 6i to 6i + 5. The white vertex colour is the same for every cell; the status shows
  // through the UVs alone.
  std::vector<engine::Vector3> vertices(cells * 4);
  std::vector<engine::Color32> colors(cells * 4, engine::Color32(255, 255, 255, 255));
  std::vector<engine::Vector2> uvs(cells * 4);
  std::vector<uint32_t> triangles(cells * 6);
  constexpr float hw = HexNode::sHalfWidthUnit;
  constexpr float hh = HexNode::sHalfHeightUnit;
  for (size_t i = 0; i < cells; ++i) {
    const HexNode& node = map->Nodes()[i];
    const float x = node.position.x, y = node.position.y;
    const uint32_t k = static_cast<uint32_t>(i * 4);
    engine::Vector3* v = &vertices[k];
    // Corners run top left, bottom left, bottom right, top right; the UVs and indices below depend
    // on this order.
    v[0] = {x - hw, y + hh, 0};
    v[1] = {x - hw, y - hh, 0};
    v[2] = {x + hw, y - hh, 0};
    v[3] = {x + hw, y + hh, 0};
    engine::Vector2 c = AtlasCorner(node.status);
    engine::Vector2* uv = &uvs[k];
    // The top edge takes the quarter's lower V and the bottom edge the higher one, so V grows
    // downwards across a cell.
    uv[0] = {c.x, c.y};
    uv[1] = {c.x, c.y + 0.5f};
    uv[2] = {c.x + 0.5f, c.y + 0.5f};
    uv[3] = {c.x + 0.5f, c.y};
    uint32_t* t = &triangles[i * 6];
    // Two triangles share the diagonal from top left to bottom right, both clockwise with x right
    // and y up; reversing one would turn its face away. Cell 1 has k = 4 and gets 6, 5, 4 and 4,
    // 7, 6.
    t[0] = k + 2;
    t[1] = k + 1;
    t[2] = k;
    t[3] = k;
    t[4] = k + 3;
    t[5] = k + 2;
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetColors(std::move(colors));
  mesh->SetUVs(std::move(uvs));
  // The triangles go in last because their indices refer to the vertices set above.
  mesh->SetTriangles(std::move(triangles));
}

// The sorting accessors all go through here, so using one before Configure throws instead of
// dereferencing null.
engine::MeshRenderer& TileChunk::Renderer() const {
  engine::MeshRenderer* r = m_renderer.get();
  if (!r) throw std::logic_error("TileChunk has no renderer");
  return *r;
}

int TileChunk::SortingOrder() const { return Renderer().sortingOrder(); }
void TileChunk::SetSortingOrder(int order) { Renderer().set_sortingOrder(order); }
std::string TileChunk::SortingLayer() const { return Renderer().sortingLayerName(); }
void TileChunk::SetSortingLayer(std::string name) { Renderer().set_sortingLayerName(std::move(name)); }

void TileChunk::OnDestroy() {
  // The mesh is empty when Configure never ran. The material is left alone, since other chunks may
  // draw with it.
  if (engine::Mesh* mesh = m_mesh.get()) engine::Object::DestroyImmediate(mesh);
}

}  // namespace Mine
