/*
 * Parses an asset's bytes into a TileMapData; an empty payload or a runtime_error from the parser
 * is reported through source.Fail and gives null instead of an exception.
 */
#include "game/tilemap/TileMapData.h"

#include "engine/assets/AssetKinds.h"

#include <stdexcept>

namespace TileWorld {

std::unique_ptr<engine::Object> TileMapData::Load(engine::AssetSource& source) {
  try {
    auto record = TileMapSerializeData::LoadFromXmlBytes(source.bytes());
    if (!record) {
      source.Fail("empty tile map record");
      return nullptr;
    }
    auto data = std::make_unique<TileMapData>(source.name());
    data->Data = std::move(*record);
    return data;
  } catch (const std::runtime_error& e) {
    source.Fail(e.what());
    return nullptr;
  }
}

}  // namespace TileWorld
