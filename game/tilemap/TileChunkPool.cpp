/*
 * Keeps a sparse grid of chunks for each map layer, creating a chunk when a cell in it is first
 * asked for. New and changed chunks wait in a queue until UpdateChunks rebuilds their meshes, so
 * many edits to one chunk can cost a single rebuild. Initialize must run whenever the map or its
 * size changes, because slot numbers depend on the map's width in chunks. UpdateVisiableChunks
 * thins a layer out again to the chunks around one point.
 */
#include "game/tilemap/TileChunkPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/tilemap/TileChunk.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapSerializeData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace TileWorld {

namespace {
constexpr int kFogSortingOrder = 999;
constexpr int kFogLayerIndex = 3;
}  // namespace

// The value is stored as well as applied, because chunks created later copy it from the layer;
// slots without a chunk are skipped.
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
  TileChunkLayers.clear();
  // A chunk that still exists must lose its flag along with its place in the queue, or
  // MarkUpdatedTile would take it as queued and never add it again.
  for (const auto& entry : m_tileChunkToBeUpdated)
    if (TileChunk* chunk = entry.get()) chunk->queued = false;
  m_tileChunkToBeUpdated.clear();
  const int64_t w = autoTileMap ? autoTileMap->MapTileWidth() : 0;
  // Rounds up to whole chunks: with chunks 8 wide, 16 columns give 15 / 8 + 1 = 2 and 17 give 3.
  m_rowTotalChunk = static_cast<int>((w - 1) / k_TileChunkWidth + 1);
}

// The reference lasts only until another layer is created, as growing the vector can move its
// elements.
TileChunkPool::TileChunkLayer& TileChunkPool::_GetTileChunkLayer(int layer) {
  if (layer >= 0 && layer < static_cast<int>(TileChunkLayers.size()))
    return TileChunkLayers[static_cast<size_t>(layer)];
  return _CreateTileChunkLayer(layer);
}

size_t TileChunkPool::ChunkSlotCount(int width, int height) {
  // A map without cells has no chunk (the row count of the truncating rule
  // would be 1 for a height of 0, times however many columns).
  if (width <= 0 || height <= 0) return 0;
  // Counted in 64 bits so that large sizes cannot overflow. With chunks of 8 x 4, a map of 20 x 10
  // needs 3 rows of 3, so 9 slots.
  const int64_t slots = ((int64_t{height} - 1) / k_TileChunkHeight + 1) * ((int64_t{width} - 1) / k_TileChunkWidth + 1);
  if (slots > TileMapSerializeData::k_MaxCells) {
    engine::Log::Error(fmt::format("TileChunkPool: a map of {0} x {1} cells needs {2} chunk slots, more than {3}",
                                   width, height, slots, TileMapSerializeData::k_MaxCells));
    // With no slots the layers still exist, but _GetTileChunk finds every slot out of range and
    // returns null.
    return 0;
  }
  return static_cast<size_t>(slots);
}

TileChunkPool::TileChunkLayer& TileChunkPool::_CreateTileChunkLayer(int layer) {
  TileMap* map = m_autoTileMap.get();
  const size_t slots = ChunkSlotCount(map ? map->MapTileWidth() : 0, map ? map->MapTileHeight() : 0);
  // Creates all the missing layers up to the one asked for, so that a layer's place in the vector
  // equals its map index. The index must not be negative; callers check that.
  while (static_cast<int>(TileChunkLayers.size()) <= layer) {
    const int m = static_cast<int>(TileChunkLayers.size());
    TileChunkLayer chunkLayer;
    chunkLayer.TileChunks.resize(slots);
    const TileMap::MapLayer* mapLayer =
        map && m < map->GetLayerCount() ? &map->MapLayers[static_cast<size_t>(m)] : nullptr;
    std::string nodeName = (mapLayer ? mapLayer->Name : std::string("layer")) + "_" + std::to_string(m);
    engine::GameObject* node = engine::GameObject::Create(nodeName, gameObject()->transform());
    engine::Vector3 origin = map && map->gameObject() ? map->gameObject()->transform()->position() : engine::Vector3();
    // The node takes the map's position, with the layer's Depth added on z to set the layers
    // apart.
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
  // Asking for the last layer creates the ones below it too.
  if (totalLayers > 0) _GetTileChunkLayer(totalLayers - 1);
}

TileChunk* TileChunkPool::_GetTileChunk(int tileX, int tileY, int layer) {
  TileMap* map = m_autoTileMap.get();
  // Cells outside the map are refused before the division, which would round small negative
  // coordinates into chunk 0.
  if (!map || layer < 0 || !map->IsValidAutoTilePos(tileX, tileY)) return nullptr;
  const int cx = tileX / k_TileChunkWidth, cy = tileY / k_TileChunkHeight;
  // Slots run row by row: with chunks of 8 x 4 and 3 to a row, tile (17, 5) is in column 2, row 1,
  // so slot 5.
  const int64_t slot = int64_t{m_rowTotalChunk} * cy + cx;
  TileChunkLayer& chunkLayer = _GetTileChunkLayer(layer);
  if (slot < 0 || slot >= static_cast<int>(chunkLayer.TileChunks.size())) return nullptr;
  engine::Ref<TileChunk>& entry = chunkLayer.TileChunks[static_cast<size_t>(slot)];
  if (!entry) {
    engine::GameObject* node = chunkLayer.ObjNode.get();
    engine::GameObject* go =
        engine::GameObject::Create("TileChunk", node ? node->transform() : gameObject()->transform());
    if (node) go->set_layer(node->layer());
    TileChunk* chunk = go->AddComponent<TileChunk>();
    // Configure has to precede the sorting calls, which do nothing until it has set the renderer.
    // The start tile is rounded down to the chunk's corner.
    chunk->Configure(map, layer, cx * k_TileChunkWidth, cy * k_TileChunkHeight, k_TileChunkWidth, k_TileChunkHeight);
    chunk->set_SortingLayer(chunkLayer.SortingLayer());
    chunk->set_SortingOrder(layer == kFogLayerIndex ? kFogSortingOrder : chunkLayer.SortingOrder());
    entry = chunk;
    // A new chunk has no mesh yet, so it is queued at once. MarkUpdatedTile then sees the flag and
    // does not add it a second time.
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
  // Slots without a chunk go in as empty references, which UpdateChunks passes over.
  for (const auto& chunk : TileChunkLayers[static_cast<size_t>(layer)].TileChunks)
    m_tileChunkToBeUpdated.push_back(chunk);
}

void TileChunkPool::UpdateChunks() {
  // Rebuilding never queues, so the queue is drained in one pass.
  std::vector<engine::Ref<TileChunk>> queue;
  queue.swap(m_tileChunkToBeUpdated);
  // Chunks destroyed while they waited are skipped. The flag is cleared as each chunk is taken, so
  // later edits can queue it again.
  for (const auto& entry : queue)
    if (TileChunk* chunk = entry.get()) {
      chunk->queued = false;
      chunk->RefreshTileData();
    }
}

// Works in three passes: hide every chunk, show those under the four corners of a square around
// the point, then destroy the ones still hidden. At most four chunks remain, and missing corner
// chunks are created on the way.
void TileChunkPool::UpdateVisiableChunks(int x, int y, int layer) {
  if (layer < 0 || layer >= static_cast<int>(TileChunkLayers.size())) return;
  for (auto& chunk : TileChunkLayers[static_cast<size_t>(layer)].TileChunks)
    if (chunk) chunk->set_Visible(false);
  // Corners are clamped into the map: near the east and south edges of a map
  // whose size is not a multiple of 32, a corner past the edge would drop the
  // chunk the point itself stands in.
  TileMap* map = m_autoTileMap.get();
  const int w = map ? map->MapTileWidth() : 0, h = map ? map->MapTileHeight() : 0;
  if (w > 0 && h > 0) {
    // In a map 40 cells wide, -5 becomes 0 and 70 becomes 39. The radius is 64 bits wide, so
    // adding it to a large coordinate cannot overflow.
    auto inside = [](int64_t v, int size) { return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1)); };
    const int64_t r = k_Radius;
    for (auto [px, py] : {std::pair{x - r, y - r}, {x + r, y - r}, {x - r, y + r}, {x + r, y + r}})
      if (TileChunk* chunk = _GetTileChunk(inside(px, w), inside(py, h), layer)) chunk->set_Visible(true);
  }
  for (auto& chunk : TileChunkLayers[static_cast<size_t>(layer)].TileChunks) {
    if (!chunk || chunk->Visible()) continue;
    engine::GameObject* go = chunk->gameObject();
    // Emptying the slot first lets _GetTileChunk build a new chunk there when the point comes
    // back.
    chunk = nullptr;
    engine::Object::Destroy(go);
  }
}

}  // namespace TileWorld
