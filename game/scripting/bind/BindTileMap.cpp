// The tile map as scripts reach it: the tile map functions of LuaFramework.Util,
// and the tile record they return.

#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptFunction.h"
#include "game/scripting/Util.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/tilemap/TileMapUtil.h"

#include <memory>

namespace LuaFramework {

// Gives scripts the Tile record and adds the map operations to LuaFramework.Util, the class
// BindUtil also registers. LoadMap wraps the script's callback for TileMapUtil, and
// GetAutoTileByPosition returns a Tile that scripts read through the properties bound first.
void BindTileMap(engine::script::ScriptVM& vm) {
  using TileWorld::Tile;
  using TileWorld::TileMapUtil;
  // Each property has a getter and no setter. Type is cast to int, so scripts compare it as a
  // number.
  vm.Class<Tile>("Tile")
      .Property("TilesetIdx", [](const Tile& t) { return t.TilesetIdx; })
      .Property("Id", [](const Tile& t) { return t.Id; })
      .Property("Type", [](const Tile& t) { return static_cast<int>(t.Type); })
      .Property("TileX", [](const Tile& t) { return t.TileX; })
      .Property("TileY", [](const Tile& t) { return t.TileY; })
      .Property("Layer", [](const Tile& t) { return t.Layer; })
      .Property("TilePartsIdx", [](const Tile& t) { return t.TilePartsIdx; });

  vm.Class<Util>("LuaFramework.Util")
      // Util.LoadMap(dynamic, tileset, mapdata, func): func() once the map is decoded.
      .Function("LoadMap",
                [](bool dynamic, const std::string& tileset, const std::string& mapdata,
                   std::optional<engine::script::ScriptFunction> func) {
                  // Stays empty when no function was given, so TileMapUtil receives a callback
                  // that tests false.
                  std::function<void()> done;
                  if (func) {
                    // Shared ownership keeps the script function held while any copy of done
                    // exists, and all copies refer to the same one.
                    auto held = std::make_shared<engine::script::ScriptFunction>(std::move(*func));
                    // Liveness is tested when done runs, not when it is built, so a function
                    // released in between is skipped.
                    done = [held] {
                      if (held->live()) held->Call();
                    };
                  }
                  TileMapUtil::LoadMap(dynamic, tileset, mapdata, std::move(done));
                })
      .Function("MoveBounds", &TileMapUtil::MoveBounds)
      .Function("CanMove", &TileMapUtil::CanMove)
      .Function("GetTileCenterPosition", &TileMapUtil::GetTileCenterPosition)
      .Function("GetAutoTileByPosition",
                [](engine::Vector3 position, int layer) {
                  // The script gets its own shared copy of the tile rather than a reference into
                  // the map.
                  return std::make_shared<Tile>(TileMapUtil::GetAutoTileByPosition(position, layer));
                })
      .Function("GetTileIdxByPosition", &TileMapUtil::GetTileIdxByPosition)
      .Function("GetTilePosition", &TileMapUtil::GetTilePosition)
      .Function("RemoveFogOfWarWithFade", &TileMapUtil::RemoveFogOfWarWithFade);
}

}  // namespace LuaFramework
