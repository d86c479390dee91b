// The cells' statuses in the data store: the refresh stamp, what is kept and
// what resets, the exact stored text (read back by Python's json module), and
// stored data of the wrong shape, which is logged and never written over.

#include "game/mine/MapData.h"

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "game/data/AppDataUtil.h"
#include "tests/support/Command.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <map>

using Mine::HexMap;
using Mine::MapData;
using Mine::NodeStatus;

namespace {

// Names the entry in the store and, appended to the store's root path, the file on disk.
constexpr const char* kFile = "mine/status";

// The store is static and outlives a test, so it is emptied before the build and again at the end;
// otherwise text loaded by one test would be served to the next.
class MapDataTest : public ::testing::Test {
 protected:
  MapDataTest() {
    AppDataUtil::ForgetAll();
    map = engine::GameObject::Create("Map")->AddComponent<HexMap>();
    data = MapData::Build(kFile, *map);
  }
  ~MapDataTest() override { AppDataUtil::ForgetAll(); }

  // Puts text on disk under "data" as an earlier session left it.
  void Store(const std::string& text) {
    AppDataUtil::SetString(kFile, "data", text);
    // The true releases the entry after writing, so the next read has to load it from disk as a
    // new session would.
    AppDataUtil::SaveData(kFile, true);
  }
  // Reading loads the entry again if it was released, so any check of IsLoaded has to come before
  // this call.
  std::string Stored() { return AppDataUtil::GetString(kFile, "data"); }
  // The marker keeps a file that does not exist apart from one that is empty.
  std::string Disk() const { return engine::fs::ReadFile(AppDataUtil::RootPath() + kFile).value_or("<missing>"); }
  NodeStatus Status(int32_t id) const { return map->FindNode(id)->status; }
  // Cells that are not Untapped, by id.
  std::map<int32_t, NodeStatus> Changed() const {
    std::map<int32_t, NodeStatus> out;
    for (const auto& n : map->Nodes())
      if (n.status != NodeStatus::Untapped) out[n.id] = n.status;
    return out;
  }
  std::vector<std::string> Errors() { return engine.log().Texts(engine::LogLevel::Error); }

  testing_support::TestEngine engine;
  HexMap* map;
  MapData data;
};

TEST_F(MapDataTest, BuildGivesTheOneSizeTheGameUses) {
  EXPECT_EQ(data.rows, 95);
  EXPECT_EQ(data.columns, 121);
  EXPECT_EQ(data.filePath, kFile);
  EXPECT_EQ(map->Nodes().size(), 11495u);
}

TEST_F(MapDataTest, StatusesOfTheSameRefreshAreLoadedAndNothingIsWritten) {
  struct Case {
    const char* stored;
    std::map<int32_t, NodeStatus> cells;
  } cases[] = {
      {R"({"-1":3,"5":1})", {{5, NodeStatus::Walked}}},
      {R"({"5":1,"1999":2,"-1":3})", {{5, NodeStatus::Walked}, {1999, NodeStatus::Stand}}},
      {R"({"2":3,"7":1})", {{2, NodeStatus::Around}, {7, NodeStatus::Walked}}},  // no stamp: any refresh
      // Members that name no cell of the field are never looked at.
      {R"({"-1":3,"999999":1,"-5":1,"05":1,"abc":1,"121":1,"6":1})", {{6, NodeStatus::Walked}}},
  };
  // The number in "-1" is the refresh stamp, the other members map a cell id to its status. Lookup
  // goes by the exact decimal text of an id, so "05" does not count as cell 5, and 121 is one past
  // the end of row 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A fill with a matching stamp touches only the cells it finds stored, so statuses of the
    // previous case would otherwise remain.
    for (auto& n : map->Nodes()) n.MakeUntapped();
    Store(c.stored);
    // Taken after Store has written, so any write by the fill would show as a difference.
    const std::string disk = Disk();
    engine.log().Clear();
    data.FillNodesStatus(*map, 3);
    EXPECT_EQ(Changed(), c.cells);
    EXPECT_EQ(Disk(), disk);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_TRUE(Errors().empty());
  }
}

TEST_F(MapDataTest, AnotherRefreshOrStoredNullResetsEveryCellAndStoresTheNewStamp) {
  // Three ways to force a reset when filling for refresh 4: an older stamp, a stored null, and a
  // stamp of -1, which counts here as a different refresh.
  for (const char* stored : {R"({"-1":3,"5":1})", "null", R"({"-1":-1,"5":1})"}) {
    SCOPED_TRACE(stored);
    Store(stored);
    // Cell 9 is not in the stored text, so its reset shows that the whole field is cleared and not
    // just the stored cells.
    map->FindNode(9)->MakeStand();
    data.FillNodesStatus(*map, 4);
    EXPECT_TRUE(Changed().empty());
    // Drops the copy in memory, so the text compared next must have reached the disk.
    AppDataUtil::ForgetAll();
    EXPECT_EQ(Stored(), R"({"-1":4})") << "saved to disk";
  }
}

TEST_F(MapDataTest, AFirstFillOnAnEmptyStoreChangesAndWritesNothing) {
  // With nothing stored the fill does not reset, unlike with a stored null, so this cell keeps its
  // status and no stamp is written.
  map->FindNode(3)->MakeWalked();
  data.FillNodesStatus(*map, 1);
  EXPECT_EQ(Changed(), (std::map<int32_t, NodeStatus>{{3, NodeStatus::Walked}}));
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Disk(), "") << "the load leaves an empty file, nothing more";
  EXPECT_TRUE(data.fileData.is_object());
}

TEST_F(MapDataTest, SavingKeepsTheStampAndWritesOnlyWalkedCellsInBuildOrder) {
  struct Case {
    const char* stored;
    const char* saved;
  } cases[] = {
      {R"({"-1":4})", R"({"-1":4,"0":1,"1":1,"1999":1})"},
      {R"({"-1":4,"77":1})", R"({"-1":4,"0":1,"1":1,"1999":1})"},  // old cells are not carried over
      {"", R"({"0":1,"1":1,"1999":1})"},
      {R"({"0":1})", R"({"0":1,"1":1,"1999":1})"},
      {R"({"-1":-1})", R"({"0":1,"1":1,"1999":1})"},  // -1 is no stamp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(c.stored);
    for (auto& n : map->Nodes()) n.MakeUntapped();
    // Marked in the order 1999, 1, 0 but expected as 0, 1, 1999, because saving walks the field
    // and not the order of the changes. Cells 5 and 6 are Stand and Around and must not appear in
    // the text.
    map->FindNode(1999)->MakeWalked();
    map->FindNode(1)->MakeWalked();
    map->FindNode(0)->SetNodeStatus(1);
    map->FindNode(5)->MakeStand();
    map->FindNode(6)->MakeAround();
    data.SaveNodesStatus(*map);
    EXPECT_FALSE(AppDataUtil::IsLoaded(kFile)) << "saved with release";
    EXPECT_EQ(Stored(), c.saved);
  }
}

TEST_F(MapDataTest, StatusesSurviveARestartThroughTheStoreFileInTheExactJsonShape) {
  Store(R"({"-1":7})");
  for (int32_t id : {2, 1000, 1999, 94073}) map->FindNode(id)->MakeWalked();
  map->FindNode(3)->MakeStand();
  data.SaveNodesStatus(*map);

  // A new session: nothing in memory, a new field.
  AppDataUtil::ForgetAll();
  // The first map still holds its statuses, so a new one is needed to show that they come from the
  // store.
  HexMap* other = engine::GameObject::Create("Other")->AddComponent<HexMap>();
  MapData again = MapData::Build(kFile, *other);
  // 7 is the stamp that the save kept; any other value would reset the cells instead of loading
  // them.
  again.FillNodesStatus(*other, 7);
  std::map<int32_t, NodeStatus> walked;
  for (const auto& n : other->Nodes())
    if (n.status != NodeStatus::Untapped) walked[n.id] = n.status;
  EXPECT_EQ(walked, (std::map<int32_t, NodeStatus>{{2, NodeStatus::Walked},
                                                   {1000, NodeStatus::Walked},
                                                   {1999, NodeStatus::Walked},
                                                   {94073, NodeStatus::Walked}}));

  // Another reader: the member order, the integer values, and the compact form.
  const std::string text = Stored();
  const std::string path = engine.dir().path() + "/status.json";
  ASSERT_TRUE(engine::fs::WriteFile(path, text));
  // Dumping the parsed text again in compact form gives the same string only if there are no
  // spaces and no repeated members. The test for type int, and not isinstance, also refuses true
  // and false, which Python counts as integers.
  const std::string script =
      "import json,sys\n"
      "t=open(sys.argv[1]).read()\n"
      "d=json.loads(t)\n"
      "assert type(d) is dict\n"
      "assert all(type(v) is int for v in d.values())\n"
      "assert json.dumps(d,separators=(',',':'))==t\n"
      "print(json.dumps(list(d.items()),separators=(',',':')))\n";
  const std::string scriptPath = engine.dir().path() + "/check.py";
  ASSERT_TRUE(engine::fs::WriteFile(scriptPath, script));
  auto check = testing_support::RunCommand("python3 " + scriptPath + " " + path);
  ASSERT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, R"([["-1",7],["2",1],["1000",1],["1999",1],["94073",1]])"
                          "\n");
}

TEST_F(MapDataTest, StoredDataThatIsNotAJsonObjectIsReportedAndKept) {
  const std::string line = std::string("MapData.GetFileData failed, stored data is not a JSON object, path:") + kFile;
  // Valid JSON of another kind, plain text, an object cut short, and an object with one brace too
  // many.
  for (const char* stored : {"[1,2]", "7", "\"text\"", "not json", R"({"-1":)", "{\"5\":1}}"}) {
    SCOPED_TRACE(stored);
    Store(stored);
    for (auto& n : map->Nodes()) n.MakeUntapped();
    map->FindNode(9)->MakeWalked();
    engine.log().Clear();
    // False and a null fileData tell the caller that the load failed, whereas an empty store gives
    // an empty object.
    EXPECT_FALSE(data.FillNodesStatus(*map, 2));
    EXPECT_EQ(Changed(), (std::map<int32_t, NodeStatus>{{9, NodeStatus::Walked}})) << "no cell changes";
    EXPECT_TRUE(data.fileData.is_null());
    EXPECT_EQ(Errors(), std::vector<std::string>{line});

    // Cleared so that the save has to report the problem by itself; it reads the store again and
    // refuses before writing.
    engine.log().Clear();
    EXPECT_FALSE(data.SaveNodesStatus(*map));
    EXPECT_EQ(Errors(), std::vector<std::string>{line});
    AppDataUtil::ForgetAll();
    EXPECT_EQ(Stored(), stored) << "nothing is written over the store";
  }
}

TEST_F(MapDataTest, MembersThatAreNotIntegersAreLoggedAndSkippedAndTheRestIsLoaded) {
  // 99999999999 does not fit 32 bits and is reported like a wrong type. The 7 of cell 13 is an
  // integer, so it gets past that check and is refused by SetNodeStatus, which leaves the cell
  // Untapped.
  Store(R"({"-1":3,"5":"1","6":1.5,"7":true,"8":1,"9":99999999999,"10":2,"11":null,"12":[1],"13":7})");
  data.FillNodesStatus(*map, 3);
  EXPECT_EQ(Changed(), (std::map<int32_t, NodeStatus>{{8, NodeStatus::Walked}, {10, NodeStatus::Stand}}));
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "MapData.FillNodesStatus failed, status is not an integer, id:5,status:\"1\"",
                          "MapData.FillNodesStatus failed, status is not an integer, id:6,status:1.5",
                          "MapData.FillNodesStatus failed, status is not an integer, id:7,status:true",
                          "MapData.FillNodesStatus failed, status is not an integer, id:9,status:99999999999",
                          "MapData.FillNodesStatus failed, status is not an integer, id:11,status:null",
                          "MapData.FillNodesStatus failed, status is not an integer, id:12,status:[1]",
                          "SetNodeStatus error,status:7",
                      }));
}

TEST_F(MapDataTest, AStampThatIsNotAnIntegerIsLoggedAndIgnored) {
  Store(R"({"-1":"3","5":1})");
  data.FillNodesStatus(*map, 4);
  // An unusable stamp is treated like a missing one: the cells load for any refresh, here 4.
  EXPECT_EQ(Changed(), (std::map<int32_t, NodeStatus>{{5, NodeStatus::Walked}}));
  EXPECT_EQ(Stored(), R"({"-1":"3","5":1})") << "nothing written";
  data.SaveNodesStatus(*map);
  // The save drops the unusable stamp and does not invent a new one.
  EXPECT_EQ(Stored(), R"({"5":1})");
  const std::string tail = std::string(" failed, stamp is not an integer: \"3\", path:") + kFile;
  EXPECT_EQ(Errors(), (std::vector<std::string>{"MapData.FillNodesStatus" + tail, "MapData.SaveNodesStatus" + tail}));
}

}  // namespace
