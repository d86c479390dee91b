#pragma once
// TileMap: one loaded tile map. Its layers hold one tile record per cell, its
// tileset supplies the pictures, its chunk pool turns cells into meshes, and its
// fog layer (if any) fades out cell by cell around revealed points.
//
// Cells: x = 0..W-1 left to right, y = 0..H-1 top to bottom; a cell's world
// rectangle starts at (x * TileWorldWidth, -y * TileWorldHeight) from the map
// object and grows right and down. Main thread only, except
// AddFogOfWarSetToQueue, which any thread may call.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "game/tilemap/FogOfWar.h"
#include "game/tilemap/TileTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace TileWorld {

class Tileset;
class TileMapData;
class TileChunkPool;

class TileMap : public engine::Behaviour {
  ENGINE_TYPE(TileMap)

 public:
  struct MapLayer {
    bool Visible = true;
    std::string Name = "layer";
    eLayerType LayerType = eLayerType::Ground;
    std::string SortingLayer = "Default";
    int SortingOrder = 0;
    float Depth = 0;
    int TileLayerIdx = -1;
  };
  TileMap();
  ~TileMap() override;

  // The live map, or null.
  static TileMap* Instance();

  Tileset* tileset() const;
  void set_Tileset(Tileset* tileset);
  TileMapData* MapData() const;
  void set_MapData(TileMapData* data);
  bool Dynamic() const { return m_dynamic; }
  void set_Dynamic(bool dynamic) { m_dynamic = dynamic; }

  std::vector<int> tilelands;
  engine::Ref<engine::Camera> ViewCamera;
  bool IsCollisionEnabled = true;
  std::vector<std::vector<std::optional<Tile>>> TileLayers;
  std::vector<MapLayer> MapLayers;
  Tile mEmptyTile;

  int MapTileWidth() const;
  int MapTileHeight() const;
  bool IsInitialized() const { return !TileLayers.empty(); }
  int GetLayerCount() const { return static_cast<int>(MapLayers.size()); }
  TileChunkPool* chunkPool() const;

  bool CanBeInitialized() const;
  void Initialize();
  // Decodes the assigned map data; false when the tileset, its atlas or the map
  // data is missing, or the record is past the bounds of TileMapSerializeData.
  bool LoadMap();
  // Loads the tileset and the map data by name from the bundle "maps", then
  // decodes; action runs after a successful load. A later call supersedes a
  // load still under way: the earlier load's assets are dropped, and its
  // action runs, in call order, once the map of the later load is decoded. A
  // load that fails (missing assets) releases every waiting action uncalled.
  void LoadMapAsync(const std::string& tileset, const std::string& mapdata, std::function<void()> action);
  bool SaveMap(int width = -1, int height = -1);

  bool IsValidAutoTilePos(int x, int y) const;
  // The cell's tile, or mEmptyTile (carrying the asked coordinates) for an
  // empty or invalid cell. The reference is valid until the cell changes.
  Tile& GetAutoTile(int x, int y, int layer);
  void SetAutoTile(int x, int y, int tileId, int layer, bool refreshTile = true);
  void RefreshTile(Tile* tile);
  void RefreshTile(int x, int y, int layer);
  void RefreshAllTiles();
  void UpdateChunks();
  void UpdateChunkLayersData();
  void MarkLayerChunksForUpdate(const MapLayer& layer);
  void ResetTileChunkPool();
  void MoveBounds(int x, int y);

  MapLayer* FindFirstLayer(eLayerType type, int startIndex = 0);
  int FindFirstLayerIdx(eLayerType type, int startIndex = 0) const;
  MapLayer* FindLastLayer(eLayerType type, int startIndex = 0);
  int FindLastLayerIdx(eLayerType type, int startIndex = 0) const;
  MapLayer& AddMapLayer();
  void ClearLayer(const MapLayer& layer);

  eTileCollisionType GetAutotileCollision(int x, int y, int layer, engine::Vector2 offset = {}) const;
  eTileCollisionType GetAutotileCollisionAtPosition(engine::Vector3 position) const;
  bool IsAutoTileHasAlpha(int autoTileIdx) const;
  // The kind of a tile: every tile of this map counts as an object.
  eTileType _GetAutoTileType(const Tile& tile) const { return eTileType::OBJECTS; }

  // The cell under a world position, from the map object's position and the
  // tileset's tile width (both axes); floor is true to step a negative pixel
  // coordinate down by one cell; outside is set left of or above the map only.
  // False without a tileset or for a position that is not finite.
  bool CellAt(engine::Vector3 position, bool floor, int* x, int* y, bool* outside) const;

  // ---- Fog of war (the machinery lives in FogOfWar) ----
  // Queues lower opacities for one cell (index x + y * W). Any thread.
  void AddFogOfWarSetToQueue(int tileIdx, std::span<const uint8_t> values) {
    fog_.AddFogOfWarSetToQueue(tileIdx, values);
  }
  // Queues the reveal pattern around a world point (FogOfWar::RemoveFogOfWarWithFade).
  void RemoveFogOfWarWithFade(engine::Vector3 worldPosition, int sightLength) {
    fog_.RemoveFogOfWarWithFade(worldPosition, sightLength);
  }
  // The first fog layer after the last load, or null.
  const MapLayer* FogOfWarMapLayer() const;
  FogOfWar& fogOfWar() { return fog_; }

  // Lifecycle.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Decodes the assigned map data and resets the fog; false when the record
  // was refused.
  bool AfterDecode();

  engine::Ref<Tileset> m_autoTileset;
  engine::Ref<TileMapData> m_mapData;
  bool m_dynamic = true;
  engine::Ref<TileChunkPool> m_tileChunkPoolNode;

  FogOfWar fog_{*this};
  uint64_t loadVersion_ = 0;
  std::vector<std::function<void()>> loadActions_;  // of the loads under way
};

}  // namespace TileWorld
