#pragma once
// FogOfWar: the reveal machinery of one tile map's fog layer. Callers queue
// lower opacities for cells (any thread); a routine hosted by the map merges
// the queue once per frame on the main thread and fades each cell toward its
// target, writing the cell back through the map so its chunk is rebuilt.
// Opacity only ever decreases through this path.
//
// A cell's fog value is its tile Id in the fog layer, read as four
// little-endian opacity bytes (0 clear .. 255 fogged), byte k for quarter k:
// column k / 2 (0 left), row k % 2 (0 top).

#include "engine/core/Routine.h"
#include "engine/core/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace TileWorld {

class TileMap;

class FogOfWar {
 public:
  using FogBytes = std::array<uint8_t, 4>;

  // The map hosts the routine and holds the cells; it outlives this object.
  explicit FogOfWar(TileMap& map) : map_(map) {}
  FogOfWar(const FogOfWar&) = delete;
  FogOfWar& operator=(const FogOfWar&) = delete;

  // Queues lower opacities for one cell (index x + y * W): up to four bytes,
  // a fade needs all four. Any thread.
  void AddFogOfWarSetToQueue(int tileIdx, std::span<const uint8_t> values);
  size_t QueuedFogRequestCount();
  size_t FadingCellCount() const { return m_fogOfWarTilesToUpdate.size(); }
  bool IsFogRoutineRunning() const { return routine_ && routine_->running(); }

  // The map index of the fog layer picked by the last load, or -1.
  int LayerIndex() const { return m_fogOfWarMapLayer; }
  // After a load: stops the routine, drops queued and fading cells, and takes
  // fogLayer (-1 for none); startNextTick has the next Tick start a routine.
  void Reset(int fogLayer, bool startNextTick);
  // The map's frame tick: starts the routine a load asked for. At most one runs.
  void Tick();

  // Four opacity bytes for cell (cx + dx, cy + dy) revealed around (cx, cy)
  // with sight length s.
  static FogBytes RevealBytes(int dx, int dy, int sightLength);
  // Queues the reveal pattern around a world point, for the cells inside the
  // map only (so a long sight costs no more than the map's size).
  void RemoveFogOfWarWithFade(engine::Vector3 worldPosition, int sightLength);

 private:
  // One queued request: up to four opacity bytes.
  struct FogRequest {
    int tileIdx;
    FogBytes values;
    uint8_t count;
  };
  engine::Routine FogOfWarCoroutine();
  void _SetFogOfWarAsync(const FogRequest& request);
  void StopRoutine();

  TileMap& map_;
  int m_fogOfWarMapLayer = -1;
  std::vector<FogRequest> m_fogOfWarSetRequests;
  std::vector<FogRequest> requestsTaken_;  // reused by the routine
  std::map<int, std::pair<FogBytes, FogBytes>> m_fogOfWarTilesToUpdate;
  std::mutex m_fogOfWarMutex;
  bool m_fogOfWarInitCoroutineOnNextUpdate = false;
  std::optional<engine::RoutineHandle> routine_;
};

}  // namespace TileWorld
