/*
 * Gives the asset registry one loader function per kind name, then gives the component registry
 * the tile map's types along with the setters behind TileMap's named fields.
 */
#include "game/tilemap/TileMapTypes.h"

#include "engine/assets/AssetKinds.h"
#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "game/tilemap/TileBrush.h"
#include "game/tilemap/TileChunk.h"
#include "game/tilemap/TileChunkPool.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapData.h"
#include "game/tilemap/Tileset.h"

namespace TileWorld {

void RegisterTileMapTypes() {
  engine::AssetKinds& kinds = engine::AssetKinds::Instance();
  kinds.Register<Tileset>("Tileset", &Tileset::Load);
  kinds.Register<TileMapData>("TileMapData", &TileMapData::Load);

  auto& registry = engine::ComponentRegistry::Instance();
  // The quoted field names are independent of the setters' names, so renaming a setter leaves them
  // as they are. The two fields that refer to assets are wrapped in AssetField.
  registry.Register<TileMap>()
      .Field("dynamic", &TileMap::set_Dynamic)
      .Field("tileset", engine::AssetField(&TileMap::set_Tileset))
      .Field("mapData", engine::AssetField(&TileMap::set_MapData));
  registry.Register<TileChunkPool>();
  registry.Register<TileChunk>();
  registry.Register<TileBrush>();
}

}  // namespace TileWorld
