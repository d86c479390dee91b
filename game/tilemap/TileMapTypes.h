#pragma once
// Registers the tile map's asset kinds ("Tileset", "TileMapData") and its
// component types. Idempotent.

namespace TileWorld {

void RegisterTileMapTypes();

}  // namespace TileWorld
