/*
 * Maps cells to chunks and decides when those chunks are built, rebuilt or dropped. Initialize
 * comes first and fixes the number of chunks per row; layers and chunks are then made lazily by
 * _GetTileChunkLayer and _GetTileChunk. A changed cell goes through MarkUpdatedTile into a shared
 * queue, which UpdateChunks empties by rebuilding the meshes. The queue and the layer lists hold
 * references that can become empty, so users of them test for null.
 */
#include "game/tilemap/TileChunkPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/tilemap/TileChunk.h"
#include "game/tilemap/TileMap.h"

#include <algorithm>

namespace TileWorld {

namespace {
constexpr int kFogSortingOrder = 999;
// Chunks at this layer index are created with the fog order above in place of their layer's own;
// the choice goes by index, not by layer type.
constexpr int kFogLayerIndex = 3;
}  // namespace

// The value is kept for chunks created later as well as passed to those that exist. Empty slots
// are chunks nobody has asked for yet.
void TileChunkPool::TileChunkLayer::set_SortingOrder(int order) {
  _sortingOrder = order;
  for (auto& chunk : TileChunks)
    if (chunk) chunk->set_SortingOrder(order);
}

void TileChunkPool::TileChunkLayer::set_SortingLayer(const std::string& layer) {
  _sortingLayer = layer;
  for (auto& chunk : TileChunks)
    if (chunk) chunk->set_SortingLayer(layer);
}

void TileChunkPool::Initialize(TileMap* autoTileMap) {
  m_autoTileMap = autoTileMap;
  for (auto& layer : TileChunkLayers)
    if (engine::GameObject* node = layer.ObjNode.get()) engine::Object::DestroyImmediate(node);
  // The nodes had to be destroyed first, because the list being cleared is what leads to them.
  TileChunkLayers.clear();
  for (const auto& entry : m_tileChunkToBeUpdated)
    if (TileChunk* chunk = entry.get()) chunk->queued = false;
  m_tileChunkToBeUpdated.clear();
  const int w = autoTileMap ? autoTileMap->MapTileWidth() : 0;
  // Rounds up to whole chunks: 100 cells give 99 / 32 + 1 = 4, and 64 cells give 63 / 32 + 1 = 2.
  m_rowTotalChunk = (w - 1) / k_TileChunkWidth + 1;
}

// The layer must not be negative; callers check that. The returned reference points into a vector
// and goes stale once another layer is created.
TileChunkPool::TileChunkLayer& TileChunkPool::_GetTileChunkLayer(int layer) {
  if (layer >= 0 && layer < static_cast<int>(TileChunkLayers.size()))
    return TileChunkLayers[static_cast<size_t>(layer)];
  return _CreateTileChunkLayer(layer);
}

TileChunkPool::TileChunkLayer& TileChunkPool::_CreateTileChunkLayer(int layer) {
  TileMap* map = m_autoTileMap.get();
  const int w = map ? map->MapTileWidth() : 0, h = map ? map->MapTileHeight() : 0;
  // Fills the gap up to the wanted layer so that list position and map layer index stay equal.
  // With one layer present, asking for layer 3 creates 1, 2 and 3.
  while (static_cast<int>(TileChunkLayers.size()) <= layer) {
    const int m = static_cast<int>(TileChunkLayers.size());
    TileChunkLayer chunkLayer;
    // Reserves one empty slot per chunk; a map of 100 x 50 cells gets 4 columns times 2 rows, so 8
    // slots.
    chunkLayer.TileChunks.resize(
        static_cast<size_t>(std::max(((h - 1) / k_TileChunkHeight + 1) * ((w - 1) / k_TileChunkWidth + 1), 0)));
    const TileMap::MapLayer* mapLayer =
        map && m < map->GetLayerCount() ? &map->MapLayers[static_cast<size_t>(m)] : nullptr;
    std::string nodeName = (mapLayer ? mapLayer->Name : std::string("layer")) + "_" + std::to_string(m);
    engine::GameObject* node = engine::GameObject::Create(nodeName, gameObject()->transform());
    engine::Vector3 origin = map && map->gameObject() ? map->gameObject()->transform()->position() : engine::Vector3();
    // The node is parented to the pool, yet placed in world space at the map's position, shifted
    // along z by the layer's depth.
    node->transform()->set_position(origin + engine::Vector3(0, 0, mapLayer ? mapLayer->Depth : 0.0f));
    chunkLayer.ObjNode = node;
    if (mapLayer) {
      chunkLayer.set_SortingOrder(mapLayer->SortingOrder);
      chunkLayer.set_SortingLayer(mapLayer->SortingLayer);
    }
    TileChunkLayers.push_back(std::move(chunkLayer));
  }
  return TileChunkLayers[static_cast<size_t>(layer)];
}

void TileChunkPool::CreateLayers(int totalLayers) {
  if (totalLayers > 0) _GetTileChunkLayer(totalLayers - 1);
}

TileChunk* TileChunkPool::_GetTileChunk(int tileX, int tileY, int layer) {
  TileMap* map = m_autoTileMap.get();
  if (!map || layer < 0 || !map->IsValidAutoTilePos(tileX, tileY)) return nullptr;
  const int cx = tileX / k_TileChunkWidth, cy = tileY / k_TileChunkHeight;
  // Slots run row by row. On a map 100 cells wide, cell (70, 40) lies in column 2 of row 1, so its
  // slot is 4 * 1 + 2 = 6.
  const int slot = m_rowTotalChunk * cy + cx;
  TileChunkLayer& chunkLayer = _GetTileChunkLayer(layer);
  if (slot < 0 || slot >= static_cast<int>(chunkLayer.TileChunks.size())) return nullptr;
  engine::Ref<TileChunk>& entry = chunkLayer.TileChunks[static_cast<size_t>(slot)];
  if (!entry) {
    engine::GameObject* node = chunkLayer.ObjNode.get();
    engine::GameObject* go =
        engine::GameObject::Create("TileChunk", node ? node->transform() : gameObject()->transform());
    if (node) go->set_layer(node->layer());
    TileChunk* chunk = go->AddComponent<TileChunk>();
    chunk->Configure(map, layer, cx * k_TileChunkWidth, cy * k_TileChunkHeight, k_TileChunkWidth, k_TileChunkHeight);
    // Sorting follows Configure because the chunk has no renderer to carry it before then.
    chunk->set_SortingLayer(chunkLayer.SortingLayer());
    chunk->set_SortingOrder(layer == kFogLayerIndex ? kFogSortingOrder : chunkLayer.SortingOrder());
    entry = chunk;
    // A new chunk has no mesh yet, so it is queued at once, with its flag set to keep
    // MarkUpdatedTile from adding it again.
    chunk->queued = true;
    m_tileChunkToBeUpdated.emplace_back(chunk);
  }
  return entry.get();
}

void TileChunkPool::MarkUpdatedTile(int tileX, int tileY, int layer) {
  TileChunk* chunk = _GetTileChunk(tileX, tileY, layer);
  if (!chunk || chunk->queued) return;
  chunk->queued = true;
  m_tileChunkToBeUpdated.emplace_back(chunk);
}

void TileChunkPool::MarkLayerChunksForUpdate(int layer) {
  if (layer < 0 || layer >= static_cast<int>(TileChunkLayers.size())) return;
  // Slots without a chunk are copied too; UpdateChunks passes over them.
  for (const auto& chunk : TileChunkLayers[static_cast<size_t>(layer)].TileChunks)
    m_tileChunkToBeUpdated.push_back(chunk);
}

void TileChunkPool::UpdateChunks() {
  // Rebuilding never queues, so the queue is drained in one pass.
  std::vector<engine::Ref<TileChunk>> queue;
  queue.swap(m_tileChunkToBeUpdated);
  for (const auto& entry : queue)
    if (TileChunk* chunk = entry.get()) {
      // Cleared as the chunk leaves the queue, so that the next cell change can queue it again.
      chunk->queued = false;
      chunk->RefreshTileData();
    }
}

// Keeps the chunks under the corners of a square around cell (x, y) and destroys the layer's
// others. The square spans 25 cells, less than a chunk's 32, so its corners reach each chunk it
// touches. For x = 40 it covers cells 28 to 52, which means chunk columns 0 and 1.
void TileChunkPool::UpdateVisiableChunks(int x, int y, int layer) {
  if (layer < 0 || layer >= static_cast<int>(TileChunkLayers.size())) return;
  for (auto& chunk : TileChunkLayers[static_cast<size_t>(layer)].TileChunks)
    if (chunk) chunk->set_Visible(false);
  const int r = k_Radius;
  for (auto [px, py] : {std::pair{x - r, y - r}, {x + r, y - r}, {x - r, y + r}, {x + r, y + r}})
    if (TileChunk* chunk = _GetTileChunk(px, py, layer)) chunk->set_Visible(true);
  for (auto& chunk : TileChunkLayers[static_cast<size_t>(layer)].TileChunks) {
    if (!chunk || chunk->Visible()) continue;
    engine::GameObject* go = chunk->gameObject();
    // Emptying the slot right away makes the next _GetTileChunk create a fresh chunk instead of
    // returning one that is about to go.
    chunk = nullptr;
    engine::Object::Destroy(go);
  }
}

}  // namespace TileWorld
