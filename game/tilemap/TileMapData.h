#pragma once
// TileMapData: the asset a map ships in (bundle "maps"): one record. A bundle
// entry of kind "TileMapData" holds the record's XML form as a file holds it
// (UTF-16 with a byte order mark, as SaveToFile writes, or UTF-8).

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "game/tilemap/TileMapSerializeData.h"

#include <memory>

namespace engine {
class AssetSource;
}

namespace TileWorld {

class TileMapData final : public engine::Object {
  ENGINE_TYPE(TileMapData)

 public:
  explicit TileMapData(std::string name = {}) : Object(std::move(name)) {}
  TileMapSerializeData Data;

  // The asset loader of kind "TileMapData"; null with the reason in source
  // when the payload is not a record.
  static std::unique_ptr<engine::Object> Load(engine::AssetSource& source);
};

}  // namespace TileWorld
