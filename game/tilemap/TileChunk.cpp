/*
 * Builds and owns the mesh that draws one rectangle of cells from one map layer. Configure comes
 * first: it binds the map, places the object and makes sure the renderer and mesh filter exist,
 * but draws nothing. RefreshTileData then reads the cells from the map and replaces the mesh
 * contents, through one filler for fog and another for pictures. Both fillers share the quad
 * builder and the member arrays, which must be empty when a rebuild starts.
 */
#include "game/tilemap/TileChunk.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/Tileset.h"

namespace TileWorld {

namespace {
engine::Ref<engine::Material>& FogMaterialSlot() {
  static engine::Ref<engine::Material> material;
  return material;
}
}  // namespace

engine::Material* TileChunk::FogOfWarMaterial() {
  auto& slot = FogMaterialSlot();
  // Built on first use and kept in a static slot, so the chunks share one material; destroying a
  // chunk must leave it alone.
  if (!slot) {
    auto& objects = engine::Engine::Current().objects();
    auto* grey = objects.Create<engine::Texture2D>(
        1, 1, std::vector<engine::Color32>{engine::Color32(128, 128, 128, 255)}, "FogOfWarTexture");
    auto* material = objects.Create<engine::Material>(engine::Shader::Find("Sprites/Default"), "FogOfWar");
    material->set_mainTexture(grey);
    slot = material;
  }
  return slot.get();
}

int TileChunk::SortingOrder() const { return renderer_ ? renderer_->sortingOrder() : 0; }
void TileChunk::set_SortingOrder(int order) {
  // Before Configure there is no renderer and the value is lost, so sorting has to be set after
  // it.
  if (renderer_) renderer_->set_sortingOrder(order);
}
std::string TileChunk::SortingLayer() const { return renderer_ ? renderer_->sortingLayerName() : std::string(); }
void TileChunk::set_SortingLayer(const std::string& layer) {
  if (renderer_) renderer_->set_sortingLayerName(layer);
}

void TileChunk::Configure(TileMap* autoTileMap, int layer, int startTileX, int startTileY, int tileChunkWidth,
                          int tileChunkHeight) {
  map_ = autoTileMap;
  MapLayerIdx = layer;
  StartTileX = startTileX;
  StartTileY = startTileY;
  TileWidth = tileChunkWidth;
  TileHeight = tileChunkHeight;
  gameObject()->set_name("TileChunk" + std::to_string(startTileX) + "_" + std::to_string(startTileY));
  Tileset* tileset = autoTileMap ? autoTileMap->tileset() : nullptr;
  const float tw = tileset ? tileset->TileWorldWidth() : 0, th = tileset ? tileset->TileWorldHeight() : 0;
  // Rows grow downwards, hence the negative y: with tiles of 1 x 1 world units, a chunk starting
  // at tile (8, 4) sits at (8, -4, 0). Without a tileset the tile size is 0 and the chunk stays at
  // its parent's origin.
  transform()->set_localPosition(engine::Vector3(tw * startTileX, -th * startTileY, 0));
  engine::MeshRenderer* renderer = gameObject()->GetComponent<engine::MeshRenderer>();
  // Existing components are reused, so Configure can run again on the same object.
  if (!renderer) renderer = gameObject()->AddComponent<engine::MeshRenderer>();
  renderer_ = renderer;
  // The layer index is checked against the layer count before it is used, because the index comes
  // from the caller. The fog test goes by layer type, and RefreshTileData repeats it when picking
  // the filler.
  const bool fog = autoTileMap && layer >= 0 && layer < autoTileMap->GetLayerCount() &&
                   autoTileMap->MapLayers[static_cast<size_t>(layer)].LayerType == eLayerType::FogOfWar;
  renderer->set_sharedMaterial(fog ? FogOfWarMaterial() : tileset ? tileset->AtlasMaterial() : nullptr);
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  engine::MeshFilter* filter = gameObject()->GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
  m_meshFilter = filter;
}

void TileChunk::RefreshTileData() {
  engine::MeshFilter* filter = m_meshFilter.get();
  TileMap* map = map_.get();
  if (!filter || !map) return;
  engine::Mesh* mesh = filter->sharedMesh();
  // The mesh is created on the first rebuild and refilled afterwards; OnDestroy releases it.
  if (!mesh) {
    mesh = engine::Engine::Current().objects().Create<engine::Mesh>(gameObject()->name());
    filter->set_sharedMesh(mesh);
  }
  // Cleared before filling, so a filler that returns early, as FillTiles does without an atlas,
  // leaves the chunk blank instead of showing old tiles.
  mesh->Clear();
  const bool fog = MapLayerIdx >= 0 && MapLayerIdx < map->GetLayerCount() &&
                   map->MapLayers[static_cast<size_t>(MapLayerIdx)].LayerType == eLayerType::FogOfWar;
  if (fog)
    FillFog();
  else
    FillTiles();
  // A moved-from vector is valid but not guaranteed to be empty. The arrays are therefore reset
  // below, as PushQuad takes its first index from the vertex count. Vertices go in before the
  // triangles that refer to them.
  mesh->SetVertices(std::move(m_vertices));
  mesh->SetColors(std::move(m_colors));
  mesh->SetUVs(std::move(m_uv));
  mesh->SetTriangles(std::move(m_triangles));
  // The arrays live only while the mesh is filled.
  m_vertices = {};
  m_colors = {};
  m_uv = {};
  m_triangles = {};
}

namespace {
void PushQuad(std::vector<engine::Vector3>& v, std::vector<uint32_t>& t, int i, int j, float tw, float th) {
  const uint32_t k = static_cast<uint32_t>(v.size());
  // The corners run top left, bottom left, bottom right, top right, and the callers' UVs must
  // follow that order. Cell (1, 0) with unit tiles gives (1, 0), (1, -1), (2, -1), (2, 0).
  v.emplace_back(i * tw, -j * th, 0.0f);
  v.emplace_back(i * tw, -(j + 1) * th, 0.0f);
  v.emplace_back((i + 1) * tw, -(j + 1) * th, 0.0f);
  v.emplace_back((i + 1) * tw, -j * th, 0.0f);
  // Two triangles, both clockwise with y pointing up, so they face the same way. The second quad
  // has k = 4 and adds 6, 5, 4 and 4, 7, 6.
  for (uint32_t idx : {k + 2, k + 1, k, k, k + 3, k + 2}) t.push_back(idx);
}
}  // namespace

void TileChunk::FillTiles() {
  TileMap* map = map_.get();
  Tileset* tileset = map->tileset();
  engine::Texture2D* atlas = tileset ? tileset->AtlasTexture() : nullptr;
  if (!tileset || !atlas) return;
  // Reserves for a full chunk to avoid regrowth; skipped cells make this too much, so the arrays
  // are shrunk at the end.
  const size_t quads = static_cast<size_t>(TileWidth) * TileHeight;
  m_vertices.reserve(quads * 4);
  m_colors.reserve(quads * 4);
  m_uv.reserve(quads * 4);
  m_triangles.reserve(quads * 6);
  const float tw = tileset->TileWorldWidth(), th = tileset->TileWorldHeight();
  const float aw = static_cast<float>(atlas->width()), ah = static_cast<float>(atlas->height());
  const auto& rects = tileset->AutoTileRects;
  for (int i = 0; i < TileWidth; ++i) {
    for (int j = 0; j < TileHeight; ++j) {
      const Tile& tile = map->GetAutoTile(StartTileX + i, StartTileY + j, MapLayerIdx);
      // Empty cells and parts without a rectangle add no quad at all, which keeps vertices, UVs
      // and colours equal in number.
      if (tile.Id < 0 || tile.TilePartsIdx < 0 || static_cast<size_t>(tile.TilePartsIdx) >= rects.size()) continue;
      const engine::Rect& r = rects[static_cast<size_t>(tile.TilePartsIdx)];
      PushQuad(m_vertices, m_triangles, i, j, tw, th);
      // Pixel rectangles become fractions of the atlas, the top corners taking y + height. A
      // rectangle at (32, 0) of 32 x 32 in a 256 x 128 atlas gives (0.125, 0.25) for the top left
      // and (0.25, 0) for the bottom right.
      m_uv.emplace_back(r.x / aw, (r.y + r.height) / ah);
      m_uv.emplace_back(r.x / aw, r.y / ah);
      m_uv.emplace_back((r.x + r.width) / aw, r.y / ah);
      m_uv.emplace_back((r.x + r.width) / aw, (r.y + r.height) / ah);
      for (int c = 0; c < 4; ++c) m_colors.emplace_back(255, 255, 255, 255);
    }
  }
  m_vertices.shrink_to_fit();
  m_colors.shrink_to_fit();
  m_uv.shrink_to_fit();
  m_triangles.shrink_to_fit();
}

void TileChunk::FillFog() {
  TileMap* map = map_.get();
  Tileset* tileset = map->tileset();
  const float tw = tileset ? tileset->TileWorldWidth() : 0, th = tileset ? tileset->TileWorldHeight() : 0;
  const size_t quads = static_cast<size_t>(TileWidth) * TileHeight;
  m_vertices.reserve(quads * 4);
  m_colors.reserve(quads * 4);
  // One UV serves every corner, as the fog texture is a single pixel. The array is filled up
  // front, so its size is right only while the loop below adds a quad for each cell without
  // skipping any.
  m_uv.assign(quads * 4, engine::Vector2(0, 1));
  m_triangles.reserve(quads * 6);
  for (int i = 0; i < TileWidth; ++i) {
    for (int j = 0; j < TileHeight; ++j) {
      const Tile& tile = map->GetAutoTile(StartTileX + i, StartTileY + j, MapLayerIdx);
      // The chunk's cells past the map's east or south edge cover nothing:
      // clear, or they would draw a black band beside the map.
      const bool inside = map->IsValidAutoTilePos(StartTileX + i, StartTileY + j);
      // Only the lowest byte of the id counts: -1 gives alpha 255, solid black, and 0xFFFF0F0F
      // gives 15.
      const uint8_t alpha = inside ? static_cast<uint8_t>(static_cast<uint32_t>(tile.Id) & 0xFF) : 0;
      PushQuad(m_vertices, m_triangles, i, j, tw, th);
      for (int c = 0; c < 4; ++c) m_colors.emplace_back(0, 0, 0, alpha);
    }
  }
}

void TileChunk::OnDestroy() {
  if (engine::MeshFilter* filter = m_meshFilter.get())
    if (engine::Mesh* mesh = filter->sharedMesh()) {
      // The chunk made this mesh itself, so it has to destroy it. Detaching it first keeps the
      // filter from referring to a destroyed mesh.
      filter->set_sharedMesh(nullptr);
      engine::Object::DestroyImmediate(mesh);
    }
}

}  // namespace TileWorld
