#pragma once
// A live tile map on a test engine: a 1024 x 1024 atlas with one 512 x 512
// sub-tileset of 64-pixel tiles (64 tiles; tile 1 has a transparent pixel) and
// map data of the given size and layers.

#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "game/tilemap/TileChunkPool.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapData.h"
#include "game/tilemap/Tileset.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tilemap_tests {

using namespace TileWorld;

class TileMapFixture : public ::testing::Test {
 protected:
  TileMapFixture() {
    std::vector<engine::Color32> pixels(1024 * 1024, engine::Color32(255, 255, 255, 255));
    // Tile 1 of the sub-tileset at (0, 512): its top-left pixel row is y = 960.
    pixels[static_cast<size_t>(960) * 1024 + 64 + 5].a = 10;
    atlas = std::make_unique<engine::Texture2D>(1024, 1024, std::move(pixels), "atlas");
    tileset = std::make_unique<Tileset>("tiles");
    tileset->TileWidth = tileset->TileHeight = 64;
    Tileset::AtlasSlot slot;
    auto sub = std::make_shared<Tileset::SubTilesetConf>();
    sub->AtlasRec = engine::Rect(0, 512, 512, 512);
    sub->Name = "A";
    slot.SubTilesets.push_back(sub);
    tileset->AtlasSlots = std::vector<Tileset::AtlasSlot>{slot};
    tileset->set_AtlasTexture(atlas.get());
    data = std::make_unique<TileMapData>("map");
  }
  ~TileMapFixture() override {
    if (mapObject) engine::Object::DestroyImmediate(mapObject);
  }

  using Layer = TileMapSerializeData::TileLayer;
  static std::shared_ptr<Layer> MakeLayer(std::string name, eLayerType type, std::vector<int32_t> tiles = {0}) {
    auto l = std::make_shared<Layer>();
    l->Name = std::move(name);
    l->LayerType = type;
    l->Tiles = std::move(tiles);
    return l;
  }

  // A map of w x h cells with the given layers, loaded and ready.
  TileMap& Load(int w, int h, std::vector<std::shared_ptr<Layer>> layers, bool dynamic = false) {
    data->Data.TileMapWidth = w;
    data->Data.TileMapHeight = h;
    *data->Data.TileData = std::move(layers);
    mapObject = engine::GameObject::Create("World");
    map = mapObject->AddComponent<TileMap>();
    map->set_Dynamic(dynamic);
    map->set_Tileset(tileset.get());
    map->set_MapData(data.get());
    EXPECT_TRUE(map->LoadMap());
    return *map;
  }

  testing_support::TestEngine engine;
  std::unique_ptr<engine::Texture2D> atlas;
  std::unique_ptr<Tileset> tileset;
  std::unique_ptr<TileMapData> data;
  engine::GameObject* mapObject = nullptr;
  TileMap* map = nullptr;
};

}  // namespace tilemap_tests
