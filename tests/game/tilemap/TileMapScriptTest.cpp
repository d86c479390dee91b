// A world map loaded from the bundle "maps" and driven by scripts through Util.

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/render/Texture2D.h"
#include "game/framework/AppConst.h"
#include "game/resources/ResourceManager.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapSerializeData.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <gtest/gtest.h>

namespace tilemap_tests {
namespace {

using namespace TileWorld;
using engine::script::ScriptValue;
using LuaFramework::AppConst;

engine::DeviceSettings Ios() {
  engine::DeviceSettings d;
  d.platform = engine::RuntimePlatform::Ios;
  return d;
}

// Puts a map package on an iOS device, starts the script and resource managers, and creates a live
// TileMap for scripts to load into.
class TileMapScriptTest : public testing_support::ScriptingFixture {
 protected:
  TileMapScriptTest() : ScriptingFixture(Ios()) {
    AppConst::ResetForNewDevice();
    // The bundles must be in the package before the resource manager is initialised below.
    BuildMaps();
    lua = AddLuaManager();
    auto* resources = LuaFramework::AppFacade::Instance().AddManager<LuaFramework::ResourceManager>(
        LuaFramework::ManagerName::Resource);
    resources->Initialize();
    world = engine::GameObject::Create("World");
    world->AddComponent<TileMap>();
    engine.Step();  // the map becomes the live instance
  }

  // Tiles are run-length coded, a negative count followed by its value, and each layer has to fill
  // 3 x 2 = 6 cells. -5, 2, 9 is five cells of 2 and then 9; -4, -1, 4, -1 is four cells of -1,
  // then 4, then -1. The wall tile 4 thus lands on index 4, cell (1, 1).
  static std::string MapXml() {
    TileMapSerializeData r;
    r.TileMapWidth = 3;
    r.TileMapHeight = 2;
    auto ground = std::make_shared<TileMapSerializeData::TileLayer>();
    ground->Name = "ground";
    ground->Tiles = {-5, 2, 9};
    auto walls = std::make_shared<TileMapSerializeData::TileLayer>();
    walls->Name = "walls";
    walls->Tiles = {-4, -1, 4, -1};
    auto fog = std::make_shared<TileMapSerializeData::TileLayer>();
    fog->Name = "fog";
    fog->LayerType = eLayerType::FogOfWar;
    fog->Tiles = {-6, 2147483647};
    *r.TileData = {ground, walls, fog};
    return r.GetXmlString();
  }

  // The bundle "maps" (atlas, tileset "tiles", map data "world") and the
  // manifest bundle, in the package.
  static void BuildMaps() {
    std::string content = AppConst::AppContentPath();
    std::vector<uint8_t> png = engine::Texture2D(1024, 1024).EncodeToPNG();
    // A collision table of 64 entries (one sub-tileset) is kept; tile 4 blocks.
    std::string collision = "0, 0, 0, 0, 2";
    // Five entries are written above and 59 follow, which makes 64: a 512 x 512 rect holds 8 x 8
    // tiles of 64 pixels.
    for (int i = 5; i < 64; ++i) collision += ", 0";
    std::string tileset = R"({"tileWidth": 64, "tileHeight": 64, "atlas": {"asset": "atlas"},
        "slots": [[{"name": "A", "rect": [0, 512, 512, 512]}]], "collision": [)" +
                          collision + "]}";
    std::string bytes = asset_fixtures::WriteBundle(content + "maps.assetbundle", "maps.assetbundle",
                                                    {{"atlas", "Texture2D", std::string(png.begin(), png.end())},
                                                     {"tiles", "Tileset", tileset},
                                                     {"world", "TileMapData", MapXml()}});
    std::string error;
    auto manifest =
        engine::AssetBundleManifest::Create("iOS", {{"maps.assetbundle", engine::Md5(bytes), 0, {}}}, &error);
    // ASSERT_TRUE returns from the function it stands in, so it needs a void one like this and
    // could not be used in the constructor itself.
    ASSERT_TRUE(manifest) << error;
    asset_fixtures::WriteBundle(content + "iOS", "iOS",
                                {{"AssetBundleManifest", "AssetBundleManifest", manifest->ToJson()}});
  }

  // Tests the condition before each step, so one that already holds costs no frame. It has to
  // yield the boolean true; a number or a string does not count. After limit steps the answer is
  // false.
  bool StepUntil(const std::string& luaCondition, int limit = 60) {
    for (int i = 0; i < limit; ++i) {
      if (Run(lua, "return " + luaCondition).at(0) == ScriptValue(true)) return true;
      engine.Step();
    }
    return false;
  }

  LuaFramework::LuaManager* lua = nullptr;
  engine::GameObject* world = nullptr;
};

TEST_F(TileMapScriptTest, ScriptsLoadAMapFromTheBundleAndQueryItsCells) {
  // The load finishes over later frames, so the script counts its callbacks and the test steps the
  // engine until the count moves.
  Run(lua, R"(
    Util = LuaFramework.Util
    loaded = 0
    Util.LoadMap(false, "tiles", "world", function() loaded = loaded + 1 end))");
  ASSERT_TRUE(StepUntil("loaded == 1")) << testing::PrintToString(engine.log().Texts());
  EXPECT_TRUE(engine.log().Contains("读取Tileset:tiles;读取地图数据:world"));
  TileMap* map = TileMap::Instance();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetLayerCount(), 3);
  EXPECT_EQ(map->GetAutoTile(2, 1, 0).Id, 9);
  // Cell (1, 1) holds wall tile 4, whose entry in the collision table is the blocking one.
  EXPECT_EQ(map->GetAutotileCollision(1, 1, 1), eTileCollisionType::BLOCK);

  // Falls back to a plain table where the script state has no Vector3. Tiles are 0.64 units wide
  // and rows run towards negative y, so (0.64 * 2.5, -0.64 * 1.5) is cell (2, 1), index 1 * 3 + 2
  // = 5. CanMove takes such an index: 3 has no wall, 4 has tile 4.
  auto r = Run(lua, R"(
    local v = Vector3 and Vector3.New or function(x, y, z) return {x = x, y = y, z = z} end
    local t = Util.GetAutoTileByPosition(v(0.64 * 1.5, -0.64 * 1.5, 0), 1)
    local c = Util.GetTileCenterPosition(2, 1)
    return Util.GetTileIdxByPosition(v(0.64 * 2.5, -0.64 * 1.5, 0)), t.Id, t.TileX, t.TileY,
           Util.CanMove(3), Util.CanMove(4), c.x)");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0], ScriptValue(5));
  EXPECT_EQ(r[1], ScriptValue(4));
  EXPECT_EQ(r[2], ScriptValue(1));
  EXPECT_EQ(r[3], ScriptValue(1));
  EXPECT_EQ(r[4], ScriptValue(true));
  EXPECT_EQ(r[5], ScriptValue(false));
  // The centre of column 2 is (2 + 0.5) * 0.64 = 1.6.
  EXPECT_NEAR(r[6].AsNumber().value(), 1.6, 1e-5);

  // Fog: reveal around cell (0, 0) and watch it fade out.
  Run(lua, "Util.RemoveFogOfWarWithFade({x = 0.32, y = -0.32, z = 0}, 1)");
  // The fade takes many frames; FogOfWarTest counts 80 for a byte going from 254 to 0, so 100 is
  // enough. The centre cell's reveal is 0 in all four bytes, which makes its id 0.
  engine.Step(100);
  EXPECT_EQ(map->GetAutoTile(0, 0, 2).Id, 0);
  EXPECT_EQ(Run(lua, "return loaded").at(0), ScriptValue(1));
}

TEST_F(TileMapScriptTest, LoadsInARowCallEveryCallbackOnceTheLastMapIsDecoded) {
  // All three loads are requested before the engine steps once. The last has no callback of its
  // own, yet both earlier ones must still be called, in the order of the requests.
  Run(lua, R"(
    Util = LuaFramework.Util
    calls = {}
    Util.LoadMap(false, "tiles", "world", function() calls[#calls + 1] = "first" end)
    Util.LoadMap(false, "tiles", "world", function() calls[#calls + 1] = "second" end)
    Util.LoadMap(false, "tiles", "world"))");
  ASSERT_TRUE(StepUntil("#calls >= 2")) << testing::PrintToString(engine.log().Texts());
  // Extra frames give a repeated callback time to show up in the list.
  engine.Step(5);
  EXPECT_EQ(Run(lua, "return table.concat(calls, ',')").at(0), ScriptValue("first,second"));
  EXPECT_EQ(TileMap::Instance()->GetLayerCount(), 3);
  // A later load that fails releases the callbacks waiting on it uncalled.
  Run(lua, R"(
    Util.LoadMap(false, "tiles", "world", function() calls[#calls + 1] = "third" end)
    Util.LoadMap(false, "nothing", "world", function() calls[#calls + 1] = "fourth" end))");
  // There is no callback to wait for, so a fixed number of frames has to pass. "third" asked for
  // valid assets but stays uncalled too, because the failing load came after it.
  engine.Step(10);
  EXPECT_TRUE(engine.log().Contains(" AutoTileMap does not have a Tileset yet! "));
  EXPECT_EQ(Run(lua, "return table.concat(calls, ',')").at(0), ScriptValue("first,second"));
}

TEST_F(TileMapScriptTest, MissingAssetsWarnAndNeverCallBack) {
  Run(lua, R"(
    called = false
    LuaFramework.Util.LoadMap(true, "nothing", "world", function() called = true end))");
  engine.Step(10);
  // The spaces at both ends belong to the logged message.
  EXPECT_TRUE(engine.log().Contains(" AutoTileMap does not have a Tileset yet! "));
  EXPECT_EQ(Run(lua, "return called").at(0), ScriptValue(false));
}

}  // namespace
}  // namespace tilemap_tests
