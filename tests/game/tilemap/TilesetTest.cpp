// The tileset: atlas slots, tile rectangles, alpha flags and the collision table.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "game/tilemap/TileMapTypes.h"
#include "tests/game/tilemap/TileMapFixture.h"

#include <gtest/gtest.h>

namespace tilemap_tests {
namespace {

// Checks how a tileset turns an atlas texture and its slot configuration into tile rectangles,
// alpha flags and a collision table. Where tiles are cut, the tile size and AtlasSlots are set
// first and the texture last, because set_AtlasTexture is the call that builds the derived tables
// from them. The regeneration test instead calls GenerateAutoTileData on the fixture's ready
// tileset, and the loader test reaches the same tables through a bundle in memory. Expected
// rectangles are in texture coordinates with y growing upwards, so the top row of tiles has the
// highest y.
class TilesetTest : public TileMapFixture {};

TEST_F(TilesetTest, SlotsFollowTheAtlasSize) {
  engine::Texture2D wide(2048, 1024);
  Tileset t("t");
  t.set_AtlasTexture(&wide);
  // A 2048 x 1024 atlas holds two slots of 1024 side by side, so slot 1 starts at x = 1024 with y
  // = 0.
  ASSERT_TRUE(t.AtlasSlots);
  EXPECT_EQ(t.AtlasSlots->size(), 2u);
  engine::Rect r = t.CalculateAtlasSlotRectByIdx(1);
  EXPECT_EQ(r.x, 1024);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 1024);
  EXPECT_EQ(r.height, 1024);
  EXPECT_TRUE(engine.log().Contains("in refreshMaterial, Create a new Material."));
  ASSERT_NE(t.AtlasMaterial(), nullptr);
  EXPECT_EQ(t.AtlasMaterial()->mainTexture(), &wide);
}

TEST_F(TilesetTest, AnAtlasOfTheWrongSizeIsRejected) {
  engine::Texture2D odd(1000, 1024);
  Tileset t("t");
  t.set_AtlasTexture(&odd);
  // A refused texture is not kept: the getter still answers null after the call, and the reason
  // goes to the log with the size.
  EXPECT_EQ(t.AtlasTexture(), nullptr);
  EXPECT_TRUE(engine.log().Contains(" TilesetsAtlasTexture.set: atlas texture has a wrong size 1000x1024"));
}

TEST_F(TilesetTest, ASubTilesetIsCutFromItsTopLeftTileRowByRow) {
  engine::Texture2D atlas1(1024, 1024);
  Tileset t("t");
  t.TileWidth = t.TileHeight = 64;
  auto sub = std::make_shared<Tileset::SubTilesetConf>();
  sub->AtlasRec = engine::Rect(512, 512, 512, 512);
  t.AtlasSlots = std::vector<Tileset::AtlasSlot>{{{sub}}};
  t.set_AtlasTexture(&atlas1);
  ASSERT_EQ(t.AutoTileRects.size(), 64u);
  auto at = [&](size_t i) { return std::pair{t.AutoTileRects[i].x, t.AutoTileRects[i].y}; };
  // The sub-tileset spans y 512 to 1024, so its top row of 64-pixel tiles starts at 1024 - 64 =
  // 960. A row holds 512 / 64 = 8 tiles, which puts tile 8 back at x = 512, one row down at 896,
  // and tile 63 in the bottom right corner at (512 + 7 * 64, 512) = (960, 512).
  EXPECT_EQ(at(0), (std::pair{512.f, 960.f}));
  EXPECT_EQ(at(1), (std::pair{576.f, 960.f}));
  EXPECT_EQ(at(7), (std::pair{960.f, 960.f}));
  EXPECT_EQ(at(8), (std::pair{512.f, 896.f}));
  EXPECT_EQ(at(63), (std::pair{960.f, 512.f}));
  EXPECT_TRUE(engine.log().Contains("当前subtilesets:1, tileNb:64"));
}

TEST_F(TilesetTest, TileIdsAddressSubTilesetsOfSixtyFourTiles) {
  engine::Texture2D atlas2(1024, 1024);
  Tileset t("t");
  t.TileWidth = t.TileHeight = 64;
  auto a = std::make_shared<Tileset::SubTilesetConf>();
  a->AtlasRec = engine::Rect(0, 512, 512, 512);
  auto b = std::make_shared<Tileset::SubTilesetConf>();
  b->AtlasRec = engine::Rect(512, 512, 512, 512);
  b->Name = "B";
  t.AtlasSlots = std::vector<Tileset::AtlasSlot>{{{a, b}}};
  t.set_AtlasTexture(&atlas2);
  // Tile 70: sub-tileset 1, tile 6.
  const int id = 70;
  // 70 / 64 = 1 picks the second sub-tileset and 70 % 64 = 6 the tile in it; with the offset 64
  // the rectangle is again number 70.
  const auto& sub = *t.SubTilesets[id / Tileset::k_TilesPerSubTileset];
  EXPECT_EQ(sub.TilePartOffset, 64);
  const engine::Rect& r = t.AutoTileRects[static_cast<size_t>(sub.TilePartOffset + id % 64)];
  EXPECT_EQ(r.x, 512 + 6 * 64);
  EXPECT_EQ(r.y, 960);
  // This name is given after the tables were built, and the list made below still leaves it out.
  // With A and B taken, 24 names remain and C comes first.
  a->Name = "A";
  std::vector<std::string> names = t.CreateAvailableNameList();
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(names.front(), "C");
}

TEST_F(TilesetTest, AlphaFlagsAndACollisionTableOfTheRightLengthSurviveRegeneration) {
  EXPECT_FALSE(tileset->IsAutoTileHasAlpha[0]);
  EXPECT_TRUE(tileset->IsAutoTileHasAlpha[1]);
  ASSERT_EQ(tileset->AutotileCollType.size(), 64u);
  tileset->AutotileCollType[5] = eTileCollisionType::BLOCK;
  // The table has the 64 entries the one sub-tileset needs, so regenerating keeps it, with the
  // BLOCK at entry 5.
  tileset->GenerateAutoTileData();
  EXPECT_EQ(tileset->AutotileCollType[5], eTileCollisionType::BLOCK);
  // Three entries no longer match the 64 needed, so the table is replaced as a whole: 64 entries,
  // all PASSABLE.
  tileset->AutotileCollType.resize(3);
  tileset->GenerateAutoTileData();
  EXPECT_EQ(tileset->AutotileCollType, std::vector<eTileCollisionType>(64, eTileCollisionType::PASSABLE));
}

TEST_F(TilesetTest, TheAlphaTableKeepsSixtyFourEntriesPerSubTilesetForOtherTileSizes) {
  // The atlas is opaque but for one pixel: (5, 1023), in the top row of the
  // sub-tileset at (0, 512).
  std::vector<engine::Color32> pixels(1024 * 1024, engine::Color32(255, 255, 255, 255));
  // Pixels are stored row by row, so (5, 1023) is entry 1023 * 1024 + 5 = 1047557.
  pixels[static_cast<size_t>(1023) * 1024 + 5].a = 0;
  engine::Texture2D atlas1(1024, 1024, std::move(pixels), "a");
  struct Case {
    int tile;
    // Rectangles in one sub-tileset: 32-pixel tiles give 16 * 16 = 256. A size of 100 does not
    // divide 512, and 30 are expected there rather than 5 * 5 = 25.
    size_t rects;
    std::vector<size_t> alphaAt;  // the entries set
  };
  for (const Case& c :
       {Case{32, 256, {0}}, Case{128, 16, {0}}, Case{512, 1, {0}}, Case{100, 30, {0}}, Case{64, 64, {0}}}) {
    SCOPED_TRACE(c.tile);
    Tileset t("t");
    t.TileWidth = t.TileHeight = c.tile;
    auto a = std::make_shared<Tileset::SubTilesetConf>();
    a->AtlasRec = engine::Rect(0, 512, 512, 512);
    auto b = std::make_shared<Tileset::SubTilesetConf>();
    b->AtlasRec = engine::Rect(512, 512, 512, 512);
    t.AtlasSlots = std::vector<Tileset::AtlasSlot>{{{a, b}}};
    t.set_AtlasTexture(&atlas1);
    EXPECT_EQ(t.AutoTileRects.size(), 2 * c.rects);
    // The flags are counted by tile id, 64 for a sub-tileset, not by rectangle: 32-pixel tiles
    // give 512 rectangles and still 2 * 64 = 128 flags.
    ASSERT_EQ(t.IsAutoTileHasAlpha.size(), 128u);
    EXPECT_EQ(t.AutotileCollType.size(), 128u);
    std::vector<size_t> set;
    for (size_t k = 0; k < t.IsAutoTileHasAlpha.size(); ++k)
      if (t.IsAutoTileHasAlpha[k]) set.push_back(k);
    // Tile 0 is the top left tile, so the clear pixel falls in it at all the sizes tried. Entry
    // 64, the first of the second sub-tileset, has to stay unset.
    EXPECT_EQ(set, c.alphaAt);
  }
}

TEST_F(TilesetTest, TilesetsAskingForTooManyTileRectanglesAreRefusedBeforeCutting) {
  // Sub-tilesets of 1-pixel tiles: 262144 rectangles each.
  engine::Texture2D atlas1(1024, 1024);
  Tileset t("t");
  t.TileWidth = t.TileHeight = 1;
  auto sub = std::make_shared<Tileset::SubTilesetConf>();
  // The same configuration listed twice counts as two sub-tilesets: 2 * 512 * 512 = 524288
  // rectangles.
  t.AtlasSlots = std::vector<Tileset::AtlasSlot>{{{sub, sub}}};
  t.set_AtlasTexture(&atlas1);
  EXPECT_TRUE(t.AutoTileRects.empty());
  EXPECT_TRUE(t.SubTilesets.empty());
  EXPECT_TRUE(t.IsAutoTileHasAlpha.empty());
  EXPECT_TRUE(engine.log().Contains(
      " Tileset.GenerateAutoTileData: 2 sub-tilesets of 1x1 tiles need 524288 tile rectangles, more than 65536"));
  struct Case {
    int tile;
    size_t subTilesets;
    bool fits;
  };
  // The limit is 65536, itself allowed: 1024 sub-tilesets of 64 tiles reach it, as do 16 of
  // 8-pixel tiles with 4096 each. Larger tiles still count as 64 a sub-tileset, which is why 1025
  // sub-tilesets of 512-pixel tiles are refused although they would need just 1025 rectangles.
  for (const Case& c : {Case{64, 1024, true}, Case{64, 1025, false}, Case{512, 1024, true}, Case{512, 1025, false},
                        Case{8, 16, true}, Case{8, 17, false}, Case{1, 1, false}, Case{600, 1024, true}}) {
    SCOPED_TRACE(testing::Message() << c.tile << " px, " << c.subTilesets);
    t.TileWidth = t.TileHeight = c.tile;
    // An empty answer means the count fits; otherwise the text is not empty.
    EXPECT_EQ(t.CheckTileCount(c.subTilesets).empty(), c.fits);
  }
}

TEST_F(TilesetTest, TheLoaderRefusesSubTilesetRectanglesBeyondAnyAtlas) {
  RegisterTileMapTypes();
  std::vector<uint8_t> png = engine::Texture2D(1024, 1024).EncodeToPNG();
  auto tilesetWith = [](const std::string& rect) {
    return R"({"tileWidth": 64, "tileHeight": 64, "atlas": {"asset": "atlas"}, "slots": [[{"rect": )" + rect + "}]]}";
  };
  struct Case {
    const char* rect;
    bool loads;
  };
  // The bound is 16777216, or 2 to the 24th, and lies within the accepted range. As a float
  // -16777217 would round to -16777216 and pass, so the value has to be judged before it is
  // narrowed. 1e40 exceeds a float and 1e400 a double too.
  for (const Case& c :
       {Case{"[0, 512, 512, 512]", true}, Case{"[1e40, 512, 512, 512]", false}, Case{"[0, -16777217, 512, 512]", false},
        Case{"[0, 0, 512, 1e400]", false}, Case{"[16777216, 0, 512, 512]", true}}) {
    SCOPED_TRACE(c.rect);
    engine::BundleWriter writer("maps.assetbundle");
    writer.Add("atlas", "Texture2D", std::string(png.begin(), png.end()));
    writer.Add("t", "Tileset", tilesetWith(c.rect));
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
    ASSERT_NE(bundle, nullptr);
    auto* t = bundle->LoadAsset<Tileset>("t");
    EXPECT_EQ(t != nullptr, c.loads);
    if (t) {
      EXPECT_EQ(t->AutoTileRects.size(), 64u);
    }
    // Unloaded before the next case, which loads a bundle of the same name; t is not used after
    // this.
    bundle->Unload(true);
  }
}

}  // namespace
}  // namespace tilemap_tests
