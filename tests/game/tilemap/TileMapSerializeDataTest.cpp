// The tile map record: run-length lists, decoding into a live map, the XML form.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/FileUtil.h"
#include "game/tilemap/TileMapSerializeData.h"
#include "game/tilemap/TileMapTypes.h"
#include "tests/game/tilemap/TileMapFixture.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace tilemap_tests {
namespace {

using Ids = std::vector<int32_t>;

// Pins down how a map's cell ids become run-length lists and come back, how a record is taken from
// and loaded into a live map, and which XML is written, accepted or refused. The list form links
// the parts: a negative entry is a repeat count for the entry after it, both in memory and in the
// XML. Most tests push one record through a full round trip and compare it with literal values, so
// writer and reader cannot share a mistake unseen. Broken text makes the XML loaders throw, while
// decoding and loading into a map log the problem and return an empty or false result.
struct RleCase {
  const char* name;
  // The number of values doubles as the map width in the test, with a height of one.
  Ids values;  // stored values, row by row
  // An entry -n says that the next entry fills n cells, so {-3, 5, 7, -2, -1} is three 5s, one 7
  // and two -1s. The entry after a count is read as a value even when it is negative.
  Ids compressed;
};

class RleTest : public ::testing::TestWithParam<RleCase> {};

// Compressing and decoding are each held against the literal lists. A plain round trip would still
// pass if both sides changed in the same way.
TEST_P(RleTest, CompressesAndDecodesBack) {
  const RleCase& c = GetParam();
  EXPECT_EQ(TileMapSerializeData::Compress(c.values), c.compressed);
  std::vector<bool> written;
  Ids decoded =
      TileMapSerializeData::Decompress(c.compressed, static_cast<int>(c.values.size()), 1, false, "L", &written);
  EXPECT_EQ(decoded, c.values);
}

// Runs of one stay bare, so 1, 2, 1, 2 keeps its four entries. Zero is an ordinary value and packs
// like the others, here to {-2, 0}.
INSTANTIATE_TEST_SUITE_P(Cases, RleTest,
                         ::testing::Values(RleCase{"row", {5, 5, 5, 7, -1, -1}, {-3, 5, 7, -2, -1}},
                                           RleCase{"allEmpty", {-1, -1, -1, -1}, {-4, -1}}, RleCase{"single", {3}, {3}},
                                           RleCase{"alternating", {1, 2, 1, 2}, {1, 2, 1, 2}},
                                           RleCase{"zeros", {0, 0}, {-2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// No values at all still give one entry, so the list is not empty even for a map of no cells.
TEST(TileMapRecord, AnEmptyMapIsTheSingleEntryZero) { EXPECT_EQ(TileMapSerializeData::Compress({}), (Ids{0})); }

TEST(TileMapRecord, RandomLayersSurviveCompressionWithEmptyAndLongRuns) {
  // A fixed seed gives the same layers on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 rng(417);
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
    Ids values;
    while (static_cast<int>(values.size()) < w * h) {
      int32_t v = static_cast<int32_t>(rng() % 6) - 1;  // -1..4
      // One draw in five takes a run of 0 to 299 cells, the others take 1 to 3. A run of zero adds
      // nothing and the outer loop simply draws again.
      size_t run = rng() % 5 == 0 ? rng() % 300 : 1 + rng() % 3;
      // The second condition cuts the last run at w * h. Without it the list could hold more
      // values than the map has cells, and decoding would not return them.
      for (size_t k = 0; k < run && static_cast<int>(values.size()) < w * h; ++k) values.push_back(v);
    }
    Ids decoded = TileMapSerializeData::Decompress(TileMapSerializeData::Compress(values), w, h, false, "L");
    ASSERT_EQ(decoded, values) << "round " << round;
  }
}

// An oversized count is skipped together with its value. Of {-5, 7, 3} only the 3 is stored, in
// cell 0, and the cells nothing reached keep -1.
TEST(TileMapRecord, ARepeatLargerThanTheMapIsLoggedAndFillsNothing) {
  testing_support::TestEngine engine;
  std::vector<bool> written;
  // 2 x 2 map: a repeat of 5, then a value, then one plain value.
  Ids ids = TileMapSerializeData::Decompress({-5, 7, 3}, 2, 2, false, "ground", &written);
  EXPECT_TRUE(engine.log().Contains(
      "Error uncompressing layer ground. The repetition of a tile was higher than map tiles 5 > 4"));
  EXPECT_EQ(ids, (Ids{3, -1, -1, -1}));  // later cells shift back
  // The most negative count is a count, not an overflow.
  ids = TileMapSerializeData::Decompress({INT_MIN, 7, 2}, 2, 2, false, "ground", &written);
  // The magnitude of INT_MIN does not fit a 32-bit int, so the count has to be compared without a
  // plain negation. The pair is then skipped as before and 2 takes cell 0.
  EXPECT_EQ(ids, (Ids{2, -1, -1, -1}));
}

// Both runs are 3 long and so within the 4 cells, which is why neither is skipped as oversized.
// The first fills cells 0 to 2, the second has room for a single 5.
TEST(TileMapRecord, RunsPastTheLastCellAreDropped) {
  Ids ids = TileMapSerializeData::Decompress({-3, 4, -3, 5}, 2, 2, false, "L");
  EXPECT_EQ(ids, (Ids{4, 4, 4, 5}));
}

// These tests need a live TileMap with its data object and tileset, which the fixture holds.
class TileMapRecordOnAMap : public TileMapFixture {};

// Fog ids are stored shifted right by one as unsigned numbers, which keeps them from being
// negative and so from being taken for repeat counts. Loading shifts left again, with the lowest
// bit gone: -1 is stored as 0x7FFFFFFF and returns as 0xFFFFFFFE, which is -2.
TEST_F(TileMapRecordOnAMap, FogIdsLoseTheirLowestBitAndMinusOneReadsBackAsMinusTwo) {
  TileMap& m = Load(3, 1, {MakeLayer("fog", eLayerType::FogOfWar, {-3, 0})});
  m.SetAutoTile(0, 0, -1, 0, false);
  m.SetAutoTile(1, 0, 0x12345679, 0, false);
  m.SetAutoTile(2, 0, 6, 0, false);
  TileMapSerializeData record;
  ASSERT_TRUE(record.SaveData(m, 3, 1));
  // The three stored values differ, so the list has no counts. An even id such as 6 is stored as 3
  // and loses nothing.
  EXPECT_EQ((*record.TileData)[0]->Tiles, (Ids{2147483647, 0x12345679 >> 1, 3}));
  // The record goes back into the map it came from, replacing the full ids there with the
  // shortened ones.
  record.LoadToMap(m);
  EXPECT_EQ(m.GetAutoTile(0, 0, 0).Id, -2);
  EXPECT_EQ(m.GetAutoTile(1, 0, 0).Id, 0x12345678);
  EXPECT_EQ(m.GetAutoTile(2, 0, 0).Id, 6);
}

TEST_F(TileMapRecordOnAMap, SaveDataKeepsLayerSettingsAndRejectsAMapWithoutCells) {
  TileMap& m =
      Load(4, 2, {MakeLayer("ground", eLayerType::Ground, {-8, 3}), MakeLayer("over", eLayerType::Overlay, {-8, -1})});
  m.MapLayers[1].SortingOrder = 7;
  m.MapLayers[1].Depth = -0.5f;
  // Cell (1, 1) of a map 4 wide is index 5. The saved layer is therefore five empty cells, the 9
  // and two more empty cells, 8 in all.
  m.SetAutoTile(1, 1, 9, 1, false);
  TileMapSerializeData record;
  // SaveData is called without a size below, so the record's own width and height are filled in
  // first.
  record.TileMapWidth = 4;
  record.TileMapHeight = 2;
  ASSERT_TRUE(record.SaveData(m));
  // A hard assertion, because the lines after it index both layers.
  ASSERT_EQ(record.TileData->size(), 2u);
  EXPECT_EQ((*record.TileData)[0]->Tiles, (Ids{-8, 3}));
  const auto& over = *(*record.TileData)[1];
  EXPECT_EQ(over.Tiles, (Ids{-5, -1, 9, -2, -1}));
  EXPECT_EQ(over.Name, "over");
  EXPECT_EQ(over.SortingOrder, 7);
  EXPECT_FLOAT_EQ(over.Depth, -0.5f);
  EXPECT_EQ(over.LayerType, eLayerType::Overlay);

  // No cell arrays: false, the record unchanged.
  TileMap& empty = *mapObject->AddComponent<TileMap>();
  EXPECT_FALSE(record.SaveData(empty, 4, 2));
  EXPECT_EQ(record.TileData->size(), 2u);
}

TEST_F(TileMapRecordOnAMap, LoadToMapRefusesARecordPastTheBoundsAndLeavesTheMapEmpty) {
  // Built in code, so no parser stood in the way: 2^20 cells in each of two layers.
  TileMap& m = Load(2, 2, {MakeLayer("g", eLayerType::Ground, {-4, 1})});
  TileMapSerializeData big;
  // 1024 x 1024 is 1048576 cells, exactly the limit for one layer. The limit counts the cells of
  // all layers together, so the second layer takes the record over it.
  big.TileMapWidth = 1 << 10;
  big.TileMapHeight = 1 << 10;
  *big.TileData = {MakeLayer("a", eLayerType::Ground), MakeLayer("b", eLayerType::Ground)};
  EXPECT_FALSE(big.LoadToMap(m));
  EXPECT_TRUE(engine.log().ContainsPrefix(
      "TileMapSerializeData.LoadToMap failed, a map of 1024 x 1024 cells in 2 layers is outside 0..1048576"));
  // A refused load does not keep the old contents: the 2 x 2 map loaded at the start is gone as
  // well.
  EXPECT_EQ(m.GetLayerCount(), 0);
  EXPECT_TRUE(m.TileLayers.empty());
  // The same through the map's own load: refused, so false.
  data->Data = big;
  EXPECT_FALSE(m.LoadMap());
}

// Id 100 is past the last tile and becomes 63 in both cells of its run, while the valid 2 after it
// is left as it is.
TEST_F(TileMapRecordOnAMap, LoadToMapRebuildsLayersAndClampsIdsBeyondTheTileset) {
  TileMap& m = Load(3, 1, {MakeLayer("g", eLayerType::Ground, {-2, 100, 2}), MakeLayer("o", eLayerType::Overlay)});
  ASSERT_EQ(m.GetLayerCount(), 2);
  EXPECT_EQ(m.MapLayers[0].Name, "g");
  // Each map layer refers to its cell array by index, and loading numbers these in record order.
  EXPECT_EQ(m.MapLayers[1].TileLayerIdx, 1);
  EXPECT_EQ(m.GetAutoTile(0, 0, 0).Id, 63);  // the tileset has 64 tiles
  EXPECT_EQ(m.GetAutoTile(2, 0, 0).Id, 2);
  EXPECT_EQ(m.GetAutoTile(2, 0, 0).TilePartsIdx, 2);
}

// ---- XML ----

TileMapSerializeData SampleRecord() {
  TileMapSerializeData r;
  r.TileMapWidth = 6;
  r.TileMapHeight = 1;
  auto a = std::make_shared<TileMapSerializeData::TileLayer>();
  // Decodes to 3 + 1 + 2 = 6 cells, matching the 6 x 1 size above.
  a->Tiles = {-3, 5, 7, -2, -1};
  // An ampersand and angle brackets have to be escaped in XML text, so this name shows whether
  // writer and reader agree on that.
  a->Name = "ground & <sea>";
  auto b = std::make_shared<TileMapSerializeData::TileLayer>();
  // Six cells of the largest int, the form in which a fog id of -1 is stored.
  b->Tiles = {-6, 2147483647};
  b->Name.reset();  // left out of the XML
  b->LayerType = eLayerType::FogOfWar;
  b->SortingLayer = "Fog";
  b->SortingOrder = 999;
  // The fraction is exact in binary, so the text form "-1.25" and the equality check after reading
  // need no tolerance.
  b->Depth = -1.25f;
  b->Visible = false;
  r.TileData->push_back(a);
  r.TileData->push_back(b);
  return r;
}

// Layers are held by pointer, so their fields are compared one by one; comparing the pointers
// would fail for equal records.
void ExpectSame(const TileMapSerializeData& a, const TileMapSerializeData& b) {
  EXPECT_EQ(a.Metadata->version, b.Metadata->version);
  EXPECT_EQ(a.TileMapWidth, b.TileMapWidth);
  EXPECT_EQ(a.TileMapHeight, b.TileMapHeight);
  // The loop indexes both lists by the length of the first. Stopping here on a mismatch keeps it
  // from reading past the end of the second.
  ASSERT_EQ(a.TileData->size(), b.TileData->size());
  for (size_t i = 0; i < a.TileData->size(); ++i) {
    const auto &x = *(*a.TileData)[i], &y = *(*b.TileData)[i];
    EXPECT_EQ(x.Tiles, y.Tiles);
    EXPECT_EQ(x.Visible, y.Visible);
    EXPECT_EQ(x.Name, y.Name);
    EXPECT_EQ(x.LayerType, y.LayerType);
    EXPECT_EQ(x.SortingLayer, y.SortingLayer);
    EXPECT_EQ(x.SortingOrder, y.SortingOrder);
    EXPECT_EQ(x.Depth, y.Depth);
  }
}

TEST(TileMapXml, IsOneLineInTheFixedElementOrderAndReadsBackEqual) {
  TileMapSerializeData r = SampleRecord();
  std::string xml = r.GetXmlString();
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?><TileMap><Metadata><version>1.2.4</version>"
                      "<compressedTileData>true</compressedTileData></Metadata><TileMapWidth>6</TileMapWidth>"
                      "<TileMapHeight>1</TileMapHeight><TileData><TileLayer><Tiles><int>-3</int>",
                      0),
            0u)
      << xml;
  // Only the second layer has these values. Matching them as one string also fixes the element
  // order and the absence of space between elements.
  EXPECT_NE(xml.find("<Visible>false</Visible><LayerType>FogOfWar</LayerType><SortingLayer>Fog</SortingLayer>"
                     "<SortingOrder>999</SortingOrder><Depth>-1.25</Depth>"),
            std::string::npos)
      << xml;
  // The text is UTF-8 in memory although its declaration says utf-16, and the loader has to accept
  // that.
  auto back = TileMapSerializeData::LoadFromXmlString(xml);
  ASSERT_TRUE(back);
  ExpectSame(r, *back);
}

// Python's ElementTree serves as an independent reader, so this test needs python3 on the path.
// The expected second layer has no Name element, as its name was reset.
TEST(TileMapXml, AnotherParserSeesTheSameDocument) {
  testing_support::TempDir dir;
  std::string xmlPath = dir / "map.xml";
  ASSERT_TRUE(engine::fs::WriteFile(xmlPath, SampleRecord().GetXmlString()));
  // The declaration names UTF-16 while the in-memory text is UTF-8: the reader
  // is given characters, as it would be given the string.
  std::string script = R"(
import sys, xml.etree.ElementTree as ET
text = open(sys.argv[1], encoding="utf-8").read()
assert text.startswith('<?xml version="1.0" encoding="utf-16"?>'), text[:60]
root = ET.fromstring(text.split("?>", 1)[1])
assert root.tag == "TileMap"
assert [c.tag for c in root] == ["Metadata", "TileMapWidth", "TileMapHeight", "TileData"]
assert [c.tag for c in root.find("Metadata")] == ["version", "compressedTileData"]
layers = root.find("TileData").findall("TileLayer")
assert [c.tag for c in layers[0]] == ["Tiles", "Visible", "Name", "LayerType", "SortingLayer", "SortingOrder", "Depth"]
assert [c.tag for c in layers[1]] == ["Tiles", "Visible", "LayerType", "SortingLayer", "SortingOrder", "Depth"]
assert [int(i.text) for i in layers[0].find("Tiles")] == [-3, 5, 7, -2, -1]
assert layers[0].find("Name").text == "ground & <sea>"
print("ok")
)";
  std::string scriptPath = dir / "check.py";
  // The script checks the declaration as plain text and parses only what follows it, so the
  // encoding named there plays no part.
  ASSERT_TRUE(engine::fs::WriteFile(scriptPath, script));
  // Folding stderr into the output puts a failed Python assertion into the test's message. The
  // exact "ok" below shows that the script reached its last line.
  auto check = testing_support::RunCommand("python3 " + scriptPath + " " + xmlPath + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "ok\n");
}

TEST(TileMapXml, FilesAreUtf16AndReadBack) {
  testing_support::TempDir dir;
  std::string path = dir / "map.xml";
  TileMapSerializeData r = SampleRecord();
  r.SaveToFile(path);
  std::string bytes = engine::fs::ReadFile(path).value();
  ASSERT_GE(bytes.size(), 4u);
  // FF FE is the little-endian byte order mark and 3C 00 is the first "<". The explicit length is
  // needed because the literal contains a zero byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  auto back = TileMapSerializeData::LoadFromFile(path);
  ASSERT_TRUE(back);
  ExpectSame(r, *back);
  // A missing file and an empty one both give a null result without an exception. Text that is
  // present but malformed throws instead.
  EXPECT_FALSE(TileMapSerializeData::LoadFromFile(dir / "missing.xml"));
  ASSERT_TRUE(engine::fs::WriteFile(dir / "empty.xml", ""));
  EXPECT_FALSE(TileMapSerializeData::LoadFromFile(dir / "empty.xml"));
}

TEST(TileMapXml, LoadFromFileHandsParseErrorsToTheCaller) {
  testing_support::TempDir dir;
  // The third case is "<Map/>" in UTF-16: a 2-byte mark and 6 characters of 2 bytes, 14 bytes.
  // Getting as far as the root element's name shows that the bytes were decoded before parsing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<Other/>", "root element is not TileMap"},
      {"<TileMap>", "tile map XML:"},
      {std::string("\xFF\xFE<\0M\0a\0p\0/\0>\0", 14), "root element is not TileMap"},  // UTF-16
  };
  for (const auto& [bytes, reason] : cases) {
    SCOPED_TRACE(reason);
    ASSERT_TRUE(engine::fs::WriteFile(dir / "bad.xml", bytes));
    try {
      TileMapSerializeData::LoadFromFile(dir / "bad.xml");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

// The record's bytes in another byte order: UTF-16 LE with a mark becomes BE.
std::string SwapUtf16(std::string le) {
  // Each byte pair is swapped, the mark included, so FF FE becomes FE FF. The bound leaves an odd
  // last byte alone, and the string is a copy, so the caller's bytes do not change.
  for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  return le;
}

TEST(TileMapXml, SavedFilesAndUtf8TextLoadAsBundleAssets) {
  testing_support::TestEngine engine;
  // The bundle names its asset type by the string "TileMapData", so the types are registered
  // before a bundle is loaded.
  TileWorld::RegisterTileMapTypes();
  testing_support::TempDir dir;
  TileMapSerializeData r = SampleRecord();
  r.SaveToFile(dir / "map.xml");
  const std::string saved = engine::fs::ReadFile(dir / "map.xml").value();
  const std::string xml = r.GetXmlString();
  // One record in four encodings. The third has neither a mark nor a true declaration, so its
  // encoding can only be told from the bytes themselves.
  const std::vector<std::pair<const char*, std::string>> payloads = {
      {"SaveToFile (UTF-16 LE with a mark)", saved},
      {"UTF-16 BE with a mark", SwapUtf16(saved)},
      {"UTF-8 naming utf-16", xml},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + xml},
  };
  // Guards the helper: if it swapped nothing, the big-endian case would quietly repeat the
  // little-endian one.
  ASSERT_EQ(SwapUtf16(saved).substr(0, 2), "\xFE\xFF");
  for (const auto& [what, payload] : payloads) {
    SCOPED_TRACE(what);
    engine::BundleWriter writer("maps.assetbundle");
    writer.Add("world", "TileMapData", payload);
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
    ASSERT_NE(bundle, nullptr);
    auto* data = bundle->LoadAsset<TileMapData>("world");
    ASSERT_NE(data, nullptr) << testing::PrintToString(engine.log().Texts());
    ExpectSame(r, data->Data);
    // The next round uses the same bundle and asset names, so this bundle and what it loaded are
    // released first. The loaded data must not be used after this.
    bundle->Unload(true);
  }
}

TEST(TileMapXml, HostileSizesAreRefusedBeforeAnythingIsAllocated) {
  const std::string head =
      "<TileMap><Metadata><version>1.2.4</version><compressedTileData>true</compressedTileData></Metadata>";
  // Each layer holds the short list {0} whatever the map size, so a few bytes of text can claim
  // billions of cells. A refusal must therefore come from the size and layer count.
  auto map = [&](int64_t w, int64_t h, int layers) {
    std::string xml = head + "<TileMapWidth>" + std::to_string(w) + "</TileMapWidth><TileMapHeight>" +
                      std::to_string(h) + "</TileMapHeight><TileData>";
    for (int i = 0; i < layers; ++i)
      xml +=
          "<TileLayer><Tiles><int>0</int></Tiles><Visible>true</Visible><LayerType>Ground</LayerType>"
          "<SortingOrder>0</SortingOrder><Depth>0</Depth></TileLayer>";
    return xml + "</TileData></TileMap>";
  };
  struct Case {
    int64_t w, h;
    int layers;
    const char* refusal;  // null: accepted
  };
  // The limits are inclusive: 1048576 cells and 256 layers pass. A side is bounded by itself too,
  // so 2147483647 x 0 is refused although its product is zero, while 1048576 x 0 is accepted.
  for (const Case& c : {
           Case{2147483647, 0, 1, "2147483647 x 0 cells in 1 layers is outside 0..1048576 cells over all layers"},
           Case{4096, 4096, 12, "4096 x 4096 cells in 12 layers is outside 0..1048576"},
           Case{1024, 1024, 1, nullptr},
           Case{1024, 1024, 2, "1024 x 1024 cells in 2 layers is outside"},
           Case{1048576, 0, 3, nullptr},
           Case{0, 0, 257, "257 layers is outside 0..256 layers"},
           Case{0, 0, 256, nullptr},
       }) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.layers);
    try {
      auto record = TileMapSerializeData::LoadFromXmlString(map(c.w, c.h, c.layers));
      EXPECT_EQ(c.refusal, nullptr) << "accepted";
      ASSERT_TRUE(record);
      EXPECT_EQ(record->TileData->size(), static_cast<size_t>(c.layers));
    } catch (const std::runtime_error& e) {
      // Must stop here on null, since the next line searches for the text this pointer refers to.
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
  testing_support::TestEngine engine;
  // Decompress applies the same cell limit when called directly: 1048576 x 2 is twice the limit,
  // so the result is empty and the reason goes to the log.
  EXPECT_TRUE(TileMapSerializeData::Decompress({-4, 1}, 1 << 20, 2, false, "big").empty());
  EXPECT_TRUE(
      engine.log().ContainsPrefix("Error uncompressing layer big: a map of 1048576 x 2 cells in 1 layers is outside"));
}

TEST(TileMapXml, BrokenRecordsAreRefusedWithTheReason) {
  // Empty text is no record rather than a broken one, so the result is null and nothing is thrown.
  EXPECT_EQ(TileMapSerializeData::LoadFromXmlString(""), nullptr);
  struct Bad {
    const char* xml;
    const char* reason;
  };
  // A valid opening shared by the longer cases, so that each is refused for what follows it.
  const std::string head =
      "<TileMap><Metadata><version>1.2.4</version><compressedTileData>true</compressedTileData>"
      "</Metadata>";
  // With 100000 x 100000 each side is within the limit and only the product, ten thousand million,
  // is not. Layers are numbered from 0 in the messages, and the last case is reported by the first
  // element it lacks.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<TileMap>", "tile map XML:"},
      {"<Map/>", "root element is not TileMap"},
      {head + "<TileMapHeight>1</TileMapHeight><TileData/></TileMap>", "TileMap has no TileMapWidth element"},
      {head + "<TileMapWidth>x</TileMapWidth><TileMapHeight>1</TileMapHeight><TileData/></TileMap>",
       "TileMapWidth is not a 32-bit integer: 'x'"},
      {head + "<TileMapWidth>-1</TileMapWidth><TileMapHeight>1</TileMapHeight><TileData/></TileMap>", "outside 0.."},
      {head + "<TileMapWidth>100000</TileMapWidth><TileMapHeight>100000</TileMapHeight><TileData/></TileMap>",
       "outside 0.."},
      {head + "<TileMapWidth>1</TileMapWidth><TileMapHeight>1</TileMapHeight><TileData><TileLayer><Tiles/>"
              "<Visible>true</Visible><LayerType>Sky</LayerType><SortingOrder>0</SortingOrder><Depth>0</Depth>"
              "</TileLayer></TileData></TileMap>",
       "unknown LayerType 'Sky'"},
      {head + "<TileMapWidth>1</TileMapWidth><TileMapHeight>1</TileMapHeight><TileData><TileLayer><Tiles/>"
              "<LayerType>Ground</LayerType></TileLayer></TileData></TileMap>",
       "TileLayer 0 has no Visible element"},
  };
  for (const auto& [xml, reason] : cases) {
    SCOPED_TRACE(xml);
    try {
      TileMapSerializeData::LoadFromXmlString(xml);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // Only a part of the message is compared, as the parser may add its own details.
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tilemap_tests
