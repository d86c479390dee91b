/*
 * Carries one tile map from loading to teardown: a record is decoded into layers of cells, and
 * cell changes reach the chunk pool that draws them. Loading ends in AfterDecode, where the record
 * calls back into Initialize and SetAutoTile to fill MapLayers and TileLayers, two lists indexed
 * alike. The map's size is read from the assigned record, so cell lookups rely on that record
 * matching the layers. Edits pass through SetAutoTile and RefreshTile, which mark chunks for
 * UpdateChunks to rebuild. Position queries go from a world point through CellAt to a cell and its
 * collision type.
 */
#include "game/tilemap/TileMap.h"

#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/resources/ResourceManager.h"
#include "game/tilemap/TileChunkPool.h"
#include "game/tilemap/TileMapData.h"
#include "game/tilemap/Tileset.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace TileWorld {

using engine::Log;

namespace {

// One slot for the whole process, built on first use, so it exists whichever map asks first.
engine::Ref<TileMap>& InstanceSlot() {
  static engine::Ref<TileMap> instance;
  return instance;
}

}  // namespace

// Id -1 means "no tile" throughout; GetAutoTile hands this record out for cells that hold nothing.
TileMap::TileMap() { mEmptyTile.Id = -1; }

TileMap::~TileMap() = default;

TileMap* TileMap::Instance() { return InstanceSlot().get(); }

Tileset* TileMap::tileset() const { return m_autoTileset.get(); }
void TileMap::set_Tileset(Tileset* tileset) { m_autoTileset = tileset; }
TileMapData* TileMap::MapData() const { return m_mapData.get(); }
void TileMap::set_MapData(TileMapData* data) { m_mapData = data; }
TileChunkPool* TileMap::chunkPool() const { return m_tileChunkPoolNode.get(); }

// Without map data both sides are 0, which makes every position invalid and every loop over cells
// run zero times.
int TileMap::MapTileWidth() const { return m_mapData ? m_mapData->Data.TileMapWidth : 0; }
int TileMap::MapTileHeight() const { return m_mapData ? m_mapData->Data.TileMapHeight : 0; }

bool TileMap::CanBeInitialized() const { return m_autoTileset && m_autoTileset->AtlasTexture() && m_mapData; }

void TileMap::Awake() {
  // Scripts may reach the map before its first frame (their Main runs while the
  // scene loads).
  if (!Instance()) InstanceSlot() = this;
}

// Settles which map is the live one. The map Awake registered, or the first to arrive while the
// slot is empty, stays; a map that finds another in the slot destroys its own game object.
void TileMap::Start() {
  if (Instance() == this) {
    ViewCamera = nullptr;
  } else if (!Instance()) {
    InstanceSlot() = this;
    ViewCamera = nullptr;
  } else {
    engine::Object::Destroy(gameObject());
  }
}

// Prepares for a decode by dropping all layers and making sure a pool exists. When something is
// missing it logs and keeps the layers but empties their cells. In both cases an existing pool is
// initialized again.
void TileMap::Initialize() {
  bool ready = true;
  if (!m_mapData) {
    Log::Error("AutoTileMap.Initialize called when MapData was null");
    ready = false;
  } else if (!m_autoTileset || !m_autoTileset->AtlasTexture()) {
    Log::Error("AutoTileMap.Initialize called when Tileset or Tileset.TilesetsAtlasTexture was null");
    ready = false;
  }
  if (ready) {
    if (!Instance()) InstanceSlot() = this;
    m_autoTileset->GenerateAutoTileData();
    MapLayers.clear();
    TileLayers.clear();
    if (!m_tileChunkPoolNode) {
      Log::Info("=============== 创建TileChunkPool ===============");
      // The pool sits on a separate object named after this one, so a map object "Town" uses
      // "TownData". An object already bearing that name is reused instead of creating a second.
      std::string poolName = gameObject()->name() + "Data";
      engine::GameObject* poolObject = engine::GameObject::Find(poolName);
      if (!poolObject) poolObject = engine::GameObject::Create(poolName);
      m_tileChunkPoolNode = poolObject->AddComponent<TileChunkPool>();
    }
  }
  // Has work only after a failed check, since the successful path has just cleared TileLayers.
  for (auto& layer : TileLayers)
    for (auto& cell : layer) cell.reset();
  if (m_tileChunkPoolNode) m_tileChunkPoolNode->Initialize(this);
}

bool TileMap::LoadMap() {
  Log::Info("load..map.......");
  if (!CanBeInitialized()) {
    Log::Warning(" AutoTileMap does not have a Tileset yet! ");
    return false;
  }
  return AfterDecode();
}

// Shared end of LoadMap and LoadMapAsync. It needs m_mapData set, which both callers check through
// CanBeInitialized.
bool TileMap::AfterDecode() {
  // The fog lets go of its layer index before the layers are replaced; if the record is refused,
  // the fog stays without a layer.
  fog_.Reset(-1, false);
  if (!m_mapData->Data.LoadToMap(*this)) return false;
  UpdateChunks();
  // Runs after the decode because only then is the fog layer's index known; a map without one
  // passes -1.
  fog_.Reset(FindFirstLayerIdx(eLayerType::FogOfWar, 0), engine::Engine::TryCurrent() != nullptr);
  engine::Assets::UnloadUnusedAssets();
  return true;
}

namespace {

// The first load from "maps" takes the bundle's reference; a bundle already
// loaded refuses another, so later loads borrow it.
template <class T>
void LoadFromMaps(LuaFramework::ResourceManager& resources, const std::string& asset,
                  LuaFramework::ResourceManager::AssetAction done) {
  // The lookup of loaded bundles takes the name with its extension, while the load calls below
  // take plain "maps".
  static const std::string bundle = std::string("maps") + LuaFramework::AppConst::ExtName;
  if (resources.GetLoadedAssetBundle(bundle))
    resources.LoadAssetAsyncFromBundle<T>("maps", asset, std::move(done));
  else
    resources.LoadAssetAsync<T>("maps", asset, std::move(done));
}

LuaFramework::ResourceManager* Resources() {
  return LuaFramework::AppFacade::Instance().GetManager<LuaFramework::ResourceManager>(
      LuaFramework::ManagerName::Resource);
}

}  // namespace

// Loads in two steps, the tileset first and the map data from the tileset's callback, then
// decodes. Each callback compares its version with loadVersion_: if load 2 starts while load 1 is
// under way, load 1's results carry 1 against 2 and are dropped, while both actions wait in
// loadActions_ for load 2.
void TileMap::LoadMapAsync(const std::string& tilesetName, const std::string& mapdataName,
                           std::function<void()> action) {
  Log::Info(fmt::format("读取Tileset:{0};读取地图数据:{1}", tilesetName, mapdataName));
  LuaFramework::ResourceManager* resources = Resources();
  // Checked before the version is raised, so a call without a resource manager leaves an earlier
  // load running and does not queue its action.
  if (!resources) {
    Log::Warning(" AutoTileMap does not have a Tileset yet! ");
    return;
  }
  // A later load supersedes this one: its late results are dropped, and the
  // actions waiting so far wait for the later load.
  const uint64_t version = ++loadVersion_;
  if (action) loadActions_.push_back(std::move(action));
  engine::Ref<TileMap> self(this);
  auto onMapData = [self, version](const LuaFramework::AssetResult& r) {
    // Time has passed since the request, so the map is fetched again through the reference and may
    // be gone.
    TileMap* map = self.get();
    if (!map || map->loadVersion_ != version) return;
    map->m_mapData = r.As<TileMapData>();
    // Taken before they run: an action may start another load or destroy the map.
    std::vector<std::function<void()>> actions;
    actions.swap(map->loadActions_);
    if (!map->CanBeInitialized()) {
      Log::Warning(" AutoTileMap does not have a Tileset yet! ");
      return;
    }
    // A refused record drops the actions with the local list, uncalled.
    if (!map->AfterDecode()) return;
    for (auto& action : actions) action();
  };
  LoadFromMaps<Tileset>(
      *resources, tilesetName,
      [self, version, mapdataName, onMapData = std::move(onMapData)](const LuaFramework::AssetResult& r) mutable {
        TileMap* map = self.get();
        if (!map || map->loadVersion_ != version) return;
        // The new tileset is in place from here on, while the previous map data stays until the
        // second callback.
        map->m_autoTileset = r.As<Tileset>();
        if (LuaFramework::ResourceManager* resources = Resources())
          LoadFromMaps<TileMapData>(*resources, mapdataName, std::move(onMapData));
      });
}

// Writes the live cells back into the assigned record in memory; no file is touched here. A
// negative side stands for the map's current one.
bool TileMap::SaveMap(int width, int height) {
  if (!m_mapData) return false;
  if (width < 0) width = MapTileWidth();
  if (height < 0) height = MapTileHeight();
  return m_mapData->Data.SaveData(*this, width, height);
}

bool TileMap::IsValidAutoTilePos(int x, int y) const {
  return x >= 0 && x < MapTileWidth() && y >= 0 && y < MapTileHeight();
}

// Cells are stored row by row: in a map 100 wide, cell (3, 2) has index 3 + 2 * 100 = 203. Each
// miss overwrites the shared mEmptyTile, so a reference to it holds the latest asked coordinates,
// and callers recognize a miss by comparing addresses.
Tile& TileMap::GetAutoTile(int x, int y, int layer) {
  if (IsValidAutoTilePos(x, y) && layer >= 0 && layer < static_cast<int>(TileLayers.size())) {
    auto& cells = TileLayers[static_cast<size_t>(layer)];
    size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * MapTileWidth();
    // The size test covers a layer whose cells were allocated for a smaller map than the record
    // now states.
    if (index < cells.size() && cells[index]) return *cells[index];
  }
  mEmptyTile = Tile{};
  mEmptyTile.Id = -1;
  mEmptyTile.TileX = x;
  mEmptyTile.TileY = y;
  mEmptyTile.Layer = layer;
  return mEmptyTile;
}

// Writes one cell, creating its record on first use. Positions or layers out of range are ignored.
// Pass refreshTile as false for bulk writes and call RefreshAllTiles afterwards, as LoadToMap
// does.
void TileMap::SetAutoTile(int x, int y, int tileId, int layer, bool refreshTile) {
  if (!IsValidAutoTilePos(x, y) || layer < 0 || layer >= GetLayerCount() ||
      layer >= static_cast<int>(TileLayers.size()))
    return;
  auto& cells = TileLayers[static_cast<size_t>(layer)];
  size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * MapTileWidth();
  if (index >= cells.size()) return;
  auto& cell = cells[index];
  if (!cell) cell.emplace();
  Tile& tile = *cell;
  // A fog id is not an index into the tileset, so it is stored as given, without the clamp below.
  if (MapLayers[static_cast<size_t>(layer)].LayerType == eLayerType::FogOfWar) {
    tile.Id = tileId;
    tile.TileX = x;
    tile.TileY = y;
    tile.Layer = layer;
    if (refreshTile) RefreshTile(&tile);
    return;
  }
  // Ids are held within -1 and the last tile rectangle: with 5 rectangles, 9 becomes 4 and -7
  // becomes -1. Without a tileset, last is -1 and every id ends as -1.
  const int last = m_autoTileset ? static_cast<int>(m_autoTileset->AutoTileRects.size()) - 1 : -1;
  tileId = std::clamp(tileId, -1, std::max(last, -1));
  // Integer division truncates toward zero, so id -1 can yield index 0; RefreshTile therefore
  // tests Id before it trusts TilesetIdx.
  tile.TilesetIdx = tileId / Tileset::k_TilesPerSubTileset;
  tile.Type = eTileType::OBJECTS;
  tile.Id = tileId;
  tile.TileX = x;
  tile.TileY = y;
  tile.Layer = layer;
  if (refreshTile) RefreshTile(&GetAutoTile(x, y, layer));
}

// Marks the tile's chunk and derives TilePartsIdx from its id. Null and mEmptyTile are ignored, as
// neither stands for a stored cell.
void TileMap::RefreshTile(Tile* tile) {
  if (!tile || tile == &mEmptyTile) return;
  const bool fog = tile->Layer >= 0 && tile->Layer < GetLayerCount() &&
                   MapLayers[static_cast<size_t>(tile->Layer)].LayerType == eLayerType::FogOfWar;
  // Fog cells mark their chunk even on a dynamic map, and need no TilePartsIdx.
  if (fog) {
    if (m_tileChunkPoolNode) m_tileChunkPoolNode->MarkUpdatedTile(tile->TileX, tile->TileY, tile->Layer);
    return;
  }
  // Ordinary cells of a dynamic map mark nothing here; its chunks are chosen through MoveBounds.
  if (!m_dynamic && m_tileChunkPoolNode) m_tileChunkPoolNode->MarkUpdatedTile(tile->TileX, tile->TileY, tile->Layer);
  // The index is the sub-tileset's offset plus the id's place within it. Were k_TilesPerSubTileset
  // 100, id 250 would lie in sub-tileset 2 at place 50.
  if (tile->Id >= 0 && m_autoTileset && tile->TilesetIdx >= 0 &&
      tile->TilesetIdx < static_cast<int>(m_autoTileset->SubTilesets.size()))
    tile->TilePartsIdx = m_autoTileset->SubTilesets[static_cast<size_t>(tile->TilesetIdx)]->TilePartOffset +
                         tile->Id % Tileset::k_TilesPerSubTileset;
}

void TileMap::RefreshTile(int x, int y, int layer) {
  Tile& tile = GetAutoTile(x, y, layer);
  if (&tile != &mEmptyTile) RefreshTile(&tile);
}

void TileMap::RefreshAllTiles() {
  // Cells row by row, as the map's coordinates run; empty cells have nothing
  // to refresh.
  for (auto& layer : TileLayers)
    for (auto& cell : layer)
      if (cell) RefreshTile(&*cell);
}

void TileMap::UpdateChunks() {
  if (m_tileChunkPoolNode) m_tileChunkPoolNode->UpdateChunks();
}

void TileMap::UpdateChunkLayersData() {
  if (m_tileChunkPoolNode) m_tileChunkPoolNode->CreateLayers(GetLayerCount());
}

void TileMap::MarkLayerChunksForUpdate(const MapLayer& layer) {
  Log::Info(fmt::format("mark{0} layer to be update", layer.TileLayerIdx));
  if (m_tileChunkPoolNode) m_tileChunkPoolNode->MarkLayerChunksForUpdate(layer.TileLayerIdx);
}

void TileMap::ResetTileChunkPool() {
  if (m_tileChunkPoolNode) m_tileChunkPoolNode->Initialize(this);
}

// Recentres the chunks of every layer, fog included, on cell (x, y). A static map keeps its
// chunks, so the call does nothing there.
void TileMap::MoveBounds(int x, int y) {
  if (!m_dynamic || !m_tileChunkPoolNode) return;
  for (int layer = 0; layer < GetLayerCount(); ++layer) m_tileChunkPoolNode->UpdateVisiableChunks(x, y, layer);
}

// The pointer leads into MapLayers and dies when a layer is added or the map is loaded again; the
// index from FindFirstLayerIdx is the sturdier handle.
TileMap::MapLayer* TileMap::FindFirstLayer(eLayerType type, int startIndex) {
  int i = FindFirstLayerIdx(type, startIndex);
  return i < 0 ? nullptr : &MapLayers[static_cast<size_t>(i)];
}

int TileMap::FindFirstLayerIdx(eLayerType type, int startIndex) const {
  for (int i = std::max(startIndex, 0); i < GetLayerCount(); ++i)
    if (MapLayers[static_cast<size_t>(i)].LayerType == type) return i;
  return -1;
}

TileMap::MapLayer* TileMap::FindLastLayer(eLayerType type, int startIndex) {
  int i = FindLastLayerIdx(type, startIndex);
  return i < 0 ? nullptr : &MapLayers[static_cast<size_t>(i)];
}

// Searches from the last layer downward; startIndex is the lowest index still considered, not
// where the search begins.
int TileMap::FindLastLayerIdx(eLayerType type, int startIndex) const {
  for (int i = GetLayerCount() - 1; i >= std::max(startIndex, 0); --i)
    if (MapLayers[static_cast<size_t>(i)].LayerType == type) return i;
  return -1;
}

// Appends an empty layer that takes depth, sorting and type from the last one. The returned
// reference is valid only until MapLayers changes again.
TileMap::MapLayer& TileMap::AddMapLayer() {
  MapLayer layer;
  if (!MapLayers.empty()) {
    const MapLayer& last = MapLayers.back();
    layer.Depth = last.Depth;
    layer.SortingLayer = last.SortingLayer;
    layer.SortingOrder = last.SortingOrder;
    layer.LayerType = last.LayerType;
    std::set<std::string> names;
    for (const MapLayer& l : MapLayers) names.insert(l.Name);
    // Picks the lowest free number: beside "new layer 0" and "new layer 2" the result is "new
    // layer 1".
    int n = 0;
    while (names.count("new layer " + std::to_string(n))) ++n;
    layer.Name = "new layer " + std::to_string(n);
    layer.Visible = true;
  }
  // TileLayerIdx equals the position in both lists, so the two appends below must stay paired.
  layer.TileLayerIdx = static_cast<int>(MapLayers.size());
  MapLayers.push_back(std::move(layer));
  TileLayers.emplace_back(static_cast<size_t>(std::max(MapTileWidth(), 0)) * std::max(MapTileHeight(), 0));
  return MapLayers.back();
}

void TileMap::ClearLayer(const MapLayer& layer) {
  const int index = layer.TileLayerIdx;
  if (index < 0 || index >= static_cast<int>(TileLayers.size())) return;
  // Fog is cleared through SetAutoTile so that each cell is created if needed and its chunk
  // marked. Other layers only have their existing records set to -1, with no chunk marked.
  if (layer.LayerType == eLayerType::FogOfWar) {
    for (int y = 0; y < MapTileHeight(); ++y)
      for (int x = 0; x < MapTileWidth(); ++x) SetAutoTile(x, y, -1, index, true);
    return;
  }
  for (auto& cell : TileLayers[static_cast<size_t>(index)])
    if (cell) cell->Id = -1;
}

eTileCollisionType TileMap::GetAutotileCollision(int x, int y, int layer, engine::Vector2) const {
  if (!IsCollisionEnabled) return eTileCollisionType::EMPTY;
  // GetAutoTile is not const because a miss rewrites mEmptyTile, so even this query belongs on the
  // main thread.
  auto& self = const_cast<TileMap&>(*this);
  const Tile& tile = self.GetAutoTile(x, y, layer);
  if (tile.Id >= 0 && m_autoTileset && tile.Id < static_cast<int>(m_autoTileset->AutotileCollType.size()))
    return m_autoTileset->AutotileCollType[static_cast<size_t>(tile.Id)];
  return eTileCollisionType::EMPTY;
}

// Turns a world point into cell coordinates, with y negated because rows grow downward. At a tile
// width of 32, pixel 70 gives cell 2; pixel -5 gives 0, or -1 with floor. Points right of or below
// the map are not reported as outside, so callers still need a range check.
bool TileMap::CellAt(engine::Vector3 p, bool floor, int* x, int* y, bool* outside) const {
  if (!m_autoTileset || m_autoTileset->TileWidth <= 0) return false;
  engine::Vector3 origin = gameObject() ? gameObject()->transform()->position() : engine::Vector3();
  const float px = (p.x - origin.x) * Tileset::PixelToUnits;
  const float py = (p.y - origin.y) * -Tileset::PixelToUnits;
  // Converting NaN or infinity to int is undefined, so such points are refused first.
  if (!std::isfinite(px) || !std::isfinite(py)) return false;
  const int w = m_autoTileset->TileWidth;
  // Truncation toward zero, then the integer division of the map's own rule.
  // Pixels are held within +-2^30 first: far beyond any map, and never past
  // what an int holds, with the step below included.
  auto pixels = [](float v) { return static_cast<int>(std::clamp(std::trunc(v), -1073741824.0f, 1073741824.0f)); };
  *x = pixels(px) / w;
  *y = pixels(py) / w;
  if (floor) {
    if (px < 0) *x -= 1;
    if (py < 0) *y -= 1;
  }
  *outside = px < 0 || py < 0;
  return true;
}

// Asks the ground layers from the top down and returns the first answer that is neither OVERLAY
// nor EMPTY. Points off the map, and every point while collisions are disabled, come out PASSABLE.
eTileCollisionType TileMap::GetAutotileCollisionAtPosition(engine::Vector3 position) const {
  int x = 0, y = 0;
  bool outside = false;
  if (!CellAt(position, false, &x, &y, &outside) || outside) return eTileCollisionType::PASSABLE;
  for (int layer = GetLayerCount() - 1; layer >= 0; --layer) {
    if (MapLayers[static_cast<size_t>(layer)].LayerType != eLayerType::Ground) continue;
    eTileCollisionType c = GetAutotileCollision(x, y, layer);
    if (c != eTileCollisionType::OVERLAY && c != eTileCollisionType::EMPTY) return c;
  }
  return eTileCollisionType::PASSABLE;
}

bool TileMap::IsAutoTileHasAlpha(int idx) const {
  const size_t n = m_autoTileset ? m_autoTileset->IsAutoTileHasAlpha.size() : 0;
  Log::Info(fmt::format("Idx:{0} IsAutoTileHasAlpha:{1}", idx, n));
  // Without a tileset n is 0, so this test also keeps the line below from using a null tileset.
  if (idx < 0 || static_cast<size_t>(idx) >= n) return false;
  return m_autoTileset->IsAutoTileHasAlpha[static_cast<size_t>(idx)];
}

void TileMap::Update() {
  if (TileLayers.empty()) return;
  UpdateChunks();
  fog_.Tick();
}

void TileMap::OnDestroy() {
  // A duplicate destroyed by Start must not unregister the live map, hence the comparison.
  if (Instance() == this) InstanceSlot() = nullptr;
  engine::Assets::UnloadUnusedAssets();
}

const TileMap::MapLayer* TileMap::FogOfWarMapLayer() const {
  const int layer = fog_.LayerIndex();
  // Layers may have changed since the fog took its index, so it is checked against the current
  // count.
  return layer >= 0 && layer < GetLayerCount() ? &MapLayers[static_cast<size_t>(layer)] : nullptr;
}

}  // namespace TileWorld
