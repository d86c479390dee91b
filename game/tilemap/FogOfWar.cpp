/*
 * Moves fog requests from a locked queue into a table of fading cells, and from there into the
 * map. Adding a request only touches the queue, so the mutex guards nothing else. The routine
 * takes the whole queue each frame, merges it into the table and lowers every cell there by one
 * step. Reset arms a flag and the next Tick starts the routine, so requests queued between the two
 * are kept.
 */
#include "game/tilemap/FogOfWar.h"

#include "game/tilemap/TileMap.h"

#include <algorithm>
#include <cmath>

namespace TileWorld {

namespace {

// Byte 0 lands in the lowest bits: {1, 2, 3, 4} packs to 0x04030201. Four bytes of 255 become id
// -1 once cast to int32_t, so in this layer -1 means fully fogged, not empty.
uint32_t PackFog(const FogOfWar::FogBytes& b) {
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

FogOfWar::FogBytes UnpackFog(int32_t id) {
  uint32_t v = static_cast<uint32_t>(id);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

}  // namespace

void FogOfWar::AddFogOfWarSetToQueue(int tileIdx, std::span<const uint8_t> values) {
  // Bytes beyond the fourth are dropped. With fewer than four, count records how many were given,
  // so the zero filler is not mistaken for a target.
  FogRequest request{tileIdx, {}, static_cast<uint8_t>(std::min<size_t>(values.size(), 4))};
  std::copy_n(values.begin(), request.count, request.values.begin());
  std::lock_guard<std::mutex> lock(m_fogOfWarMutex);
  m_fogOfWarSetRequests.push_back(request);
}

size_t FogOfWar::QueuedFogRequestCount() {
  std::lock_guard<std::mutex> lock(m_fogOfWarMutex);
  return m_fogOfWarSetRequests.size();
}

void FogOfWar::StopRoutine() {
  if (routine_) {
    map_.StopRoutine(*routine_);
    routine_.reset();
  }
}

void FogOfWar::Reset(int fogLayer, bool startNextTick) {
  // The routine is stopped before the table is cleared, since it walks that table. The table needs
  // no lock because callers on other threads reach only the queue.
  StopRoutine();
  {
    std::lock_guard<std::mutex> lock(m_fogOfWarMutex);
    m_fogOfWarSetRequests.clear();
  }
  m_fogOfWarTilesToUpdate.clear();
  m_fogOfWarMapLayer = fogLayer;
  m_fogOfWarInitCoroutineOnNextUpdate = fogLayer >= 0 && startNextTick;
}

void FogOfWar::Tick() {
  if (!m_fogOfWarInitCoroutineOnNextUpdate) return;
  m_fogOfWarInitCoroutineOnNextUpdate = false;
  StopRoutine();
  routine_ = map_.StartRoutine(FogOfWarCoroutine(), "FogOfWarCoroutine");
}

void FogOfWar::_SetFogOfWarAsync(const FogRequest& request) {
  auto it = m_fogOfWarTilesToUpdate.find(request.tileIdx);
  // A cell already fading keeps its current bytes and takes the lower of the old and new targets,
  // so overlapping reveals never bring fog back. Short requests are accepted here and change only
  // their first count bytes.
  if (it != m_fogOfWarTilesToUpdate.end()) {
    FogBytes& target = it->second.second;
    for (size_t k = 0; k < request.count; ++k) target[k] = std::min(target[k], request.values[k]);
    return;
  }
  const TileMap::MapLayer* fog = map_.FogOfWarMapLayer();
  const int w = map_.MapTileWidth();
  // A request needs four bytes to start a fade; a cell outside the map has none.
  if (!fog || w <= 0 || request.count < 4 || request.tileIdx < 0 || request.tileIdx >= w * map_.MapTileHeight()) return;
  const Tile& tile = map_.GetAutoTile(request.tileIdx % w, request.tileIdx / w, fog->TileLayerIdx);
  // The fade starts from what the map shows now. If no target lies below it, the next pass over
  // the table finds nothing to change and erases the entry.
  m_fogOfWarTilesToUpdate.emplace(request.tileIdx, std::make_pair(UnpackFog(tile.Id), request.values));
}

engine::Routine FogOfWar::FogOfWarCoroutine() {
  while (true) {
    // Looked up again each frame, as the layer may have changed while the routine was suspended.
    const TileMap::MapLayer* fog = map_.FogOfWarMapLayer();
    if (!fog) co_return;
    requestsTaken_.clear();
    {
      std::lock_guard<std::mutex> lock(m_fogOfWarMutex);
      // Swapping keeps the lock short, so callers do not wait for the merge, and lets the two
      // vectors trade their storage back and forth.
      requestsTaken_.swap(m_fogOfWarSetRequests);
    }
    for (const FogRequest& request : requestsTaken_) _SetFogOfWarAsync(request);
    const int w = map_.MapTileWidth();
    const int layer = fog->TileLayerIdx;
    for (auto it = m_fogOfWarTilesToUpdate.begin(); it != m_fogOfWarTilesToUpdate.end();) {
      auto& [current, target] = it->second;
      bool changed = false;
      for (size_t k = 0; k < 4; ++k) {
        if (current[k] <= target[k]) continue;
        const int d = current[k] - target[k];
        // The step is a twentieth of the remaining gap, at least 1: from 255 to 0 the first step
        // is 12, giving 243, and gaps below 20 close by 1 a frame. It never exceeds the gap, so
        // the byte cannot pass its target.
        current[k] = static_cast<uint8_t>(current[k] - (d >= 20 ? d / 20 : 1));
        changed = true;
      }
      if (!changed) {
        it = m_fogOfWarTilesToUpdate.erase(it);
        continue;
      }
      const int idx = it->first;
      map_.SetAutoTile(idx % w, idx / w, static_cast<int32_t>(PackFog(current)), layer, true);
      ++it;
    }
    co_await engine::NextFrame();
  }
}

FogOfWar::FogBytes FogOfWar::RevealBytes(int dx_, int dy_, int s) {
  // Half-cell distances reach 2^32 for the longest sight: 64 bits, and their
  // squares in double (exact below 2^53, so short sights match float maths).
  const int64_t dx = dx_, dy = dy_;
  FogBytes out{};
  for (int k = 0; k < 4; ++k) {
    // Distances are counted in half cells, and the quarter facing the centre is one nearer. For dx
    // = 1, dy = 0, s = 1 the left column has h = 1, so q = 1/4 and the byte is 15; the right has h
    // = 2, so q = 1 and the byte is 255. The result is {15, 15, 255, 255}.
    const int column = k / 2, row = k % 2;
    int64_t h = 0, v = 0;
    if (dx < 0)
      h = column == 1 ? -2 * dx - 1 : -2 * dx;
    else if (dx > 0)
      h = column == 0 ? 2 * dx - 1 : 2 * dx;
    if (dy < 0)
      v = row == 1 ? -2 * dy - 1 : -2 * dy;
    else if (dy > 0)
      v = row == 0 ? 2 * dy - 1 : 2 * dy;
    // With a sight length of 0, q stays 0 and the cell is cleared completely.
    float q = 0.0f;
    if (s > 0)
      q = static_cast<float>(static_cast<double>(h) * h + static_cast<double>(v) * v) / static_cast<float>(4.0 * s * s);
    q = std::clamp(q, 0.0f, 1.0f);
    out[static_cast<size_t>(k)] = static_cast<uint8_t>(std::trunc(255.0f * q * q));
  }
  return out;
}

void FogOfWar::RemoveFogOfWarWithFade(engine::Vector3 worldPosition, int sightLength) {
  const TileMap::MapLayer* fog = map_.FindFirstLayer(eLayerType::FogOfWar, 0);
  if (!fog || sightLength < 0) return;
  int cx = 0, cy = 0;
  bool outside = false;
  if (!map_.CellAt(worldPosition, true, &cx, &cy, &outside)) return;
  // The window -s..s around the centre, cut to the cells inside the map, in
  // the same order (rows outer, columns inner).
  const int64_t w = map_.MapTileWidth(), h = map_.MapTileHeight(), sight = sightLength;
  // With cx = 2, a sight of 5 and a map 10 cells wide, dx runs from -2 to 5, that is over columns
  // 0 to 7.
  const int64_t dy0 = std::max(-sight, -int64_t{cy}), dy1 = std::min(sight, h - 1 - cy);
  const int64_t dx0 = std::max(-sight, -int64_t{cx}), dx1 = std::min(sight, w - 1 - cx);
  for (int64_t dy = dy0; dy <= dy1; ++dy) {
    for (int64_t dx = dx0; dx <= dx1; ++dx) {
      FogBytes bytes = RevealBytes(static_cast<int>(dx), static_cast<int>(dy), sightLength);
      AddFogOfWarSetToQueue(static_cast<int>((cx + dx) + (cy + dy) * w), bytes);
    }
  }
}

}  // namespace TileWorld
