// The version check's parsing and settings, the list helpers and the
// expansion archive's path, without servers.

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/framework/BuildSettings.h"
#include "game/update/GameManager.h"
#include "game/update/UpdateFiles.h"
#include "tests/game/framework/ScopedBuildSetting.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace LuaFramework;
using testing_support::TestEngine;

namespace {

// Calls the static helpers of the version check and the update lists directly with small texts and
// compares results, settings and log lines. ParseChunkLine returns only whether a line was applied
// and puts what it read into AppConst, whose values outlive a call. The constructor therefore
// resets them for each test, and loops over several lines also clear the values they check before
// each call. The engine member provides the application's identifier and version, which decide the
// line that applies and whether the store check is on.
class GameManagerTest : public ::testing::Test {
 protected:
  GameManagerTest() { AppConst::ResetForNewDevice(); }
  TestEngine engine;  // identifier "com.game417.client", version "1.0.0"
};

// The header must match with its brackets and its case. The body runs to the next header and loses
// its leading white space, so "\n  a,b\n" gives "a,b\n". A header with nothing after it gives an
// empty body, which is not the same as no section.
TEST_F(GameManagerTest, OnlyThisBuildsSectionIsExtracted) {
  struct Case {
    const char* text;
    std::optional<std::string> body;
  } cases[] = {
      {"[Official]\n  a,b\n[Market]\nc", "a,b\n"},
      {"[Market]\nx\n[Official]b", "b"},
      {"[Market]\ncom.game417.client,1,1,c,d,e\n", std::nullopt},
      {"[official]\nx", std::nullopt},
      {"no header at all", std::nullopt},
      {"[Official", std::nullopt},
      {"[Official]", ""},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GameManager::ExtractContentChunk(c.text), c.body);
  }
}

// The application's own line wins even with a default after it; among defaults the last one
// counts. The identifier is trimmed before it is compared. In the fourth case the first line's
// identifier begins with "# " and the other has only three fields, so neither applies.
TEST_F(GameManagerTest, TheLineForThisApplicationWinsElseTheLastDefault) {
  struct Case {
    const char* chunk;
    bool applied;
    const char* center;
  } cases[] = {
      {"default,9,0,d1,x\ncom.game417.client,9,0,mine,x\ndefault,9,0,d2,x", true, "mine"},
      {"default,9,0,d1,x\ndefault,9,0,d2,x\n", true, "d2"},
      {" com.game417.client ,9,0,trimmed,x", true, "trimmed"},
      {"# com.game417.client,9,0,comment,x\n\ncom.game417.client,9,0\n", false, ""},
      {"com.other,9,0,other,x", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    // Cleared so that a line wrongly left unapplied can't pass on the previous case's value.
    AppConst::CenterUrl() = "";
    EXPECT_EQ(GameManager::ParseChunkLine(c.chunk), c.applied);
    EXPECT_EQ(AppConst::CenterUrl(), c.center);
  }
}

// The third field "1" turns Abp on, even with a space after it. A sixth field that isn't empty
// turns the content address on, but the address comes from the build setting and not from the
// field. The store check needs the second field to equal the application's version exactly: "
// 1.0.0" with its leading space does not.
TEST_F(GameManagerTest, ALinesFieldsSetTheSettings) {
  struct Case {
    const char* line;
    bool abp, storeCheck;
    std::optional<std::string> webUrl;
  } cases[] = {
      {"default,9.9,1 , c , d ", true, false, std::nullopt},         {"default,9.9,0,c,d,", false, false, std::nullopt},
      {"default,9.9,0,c,d,x", false, false, "http://content.test/"}, {"default,1.0.0,0,c,d", false, true, std::nullopt},
      {"default, 1.0.0,0,c,d", false, false, std::nullopt},
  };
  testing_support::ScopedBuildSetting contentUrl(BuildSettings::kContentUrl, "http://content.test/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    AppConst::Abp() = false;
    AppConst::AppStoreCheck() = false;
    AppConst::WebUrl().reset();
    ASSERT_TRUE(GameManager::ParseChunkLine(c.line));
    EXPECT_EQ(AppConst::Abp(), c.abp);
    EXPECT_EQ(AppConst::AppStoreCheck(), c.storeCheck);
    EXPECT_EQ(AppConst::WebUrl(), c.webUrl);
  }
  AppConst::Abp() = false;
  // The logged and stored values are the trimmed ones, though the line has spaces around them.
  GameManager::ParseChunkLine("default,9.9,1 , c , d ,x");
  EXPECT_TRUE(
      engine.log().Contains("包名：default 版本：9.9 abp:True centerUrl:c 公告地址:d 更新地址:http://content.test/"));
  EXPECT_EQ(AppConst::CenterUrl(), "c");
  EXPECT_EQ(AppConst::DeclareUrl(), "d");
}

TEST_F(GameManagerTest, TheCheckUrlUsesTheCheckHostSetting) {
  AppConst::ResetForNewDevice();
  testing_support::ScopedBuildSetting checkHost(BuildSettings::kCheckHost, "check.test:81");
  EXPECT_EQ(AppConst::CheckUrl(), "http://check.test:81/417/");
}

TEST_F(GameManagerTest, TheExpansionArchiveLivesBesideTheDataTree) {
  // The part of the path before /Android is kept, and the identifier and version code 7 form both
  // folder and file name.
  EXPECT_EQ(GameManager::ExpansionArchivePath("/r/Android/data/com.x.y/files", "com.x.y", 7),
            "/r/Android/obb/com.x.y/main.7.com.x.y.obb");
}

// "a" is unchanged and "gone" is no longer listed, so only "c" and "b" remain, in the new list's
// order. The size is that of the new entries, 30 + 25 = 55, not the change against the old ones.
TEST_F(GameManagerTest, FilterFilesKeepsNewAndChangedEntriesInOrder) {
  FileTable oldFiles, newFiles;
  oldFiles.Set({"a", "1", 10});
  oldFiles.Set({"b", "2", 20});
  oldFiles.Set({"gone", "9", 90});
  newFiles.Set({"c", "3", 30});
  newFiles.Set({"a", "1", 10});
  newFiles.Set({"b", "changed", 25});
  // Starts at -1 to show that the function sets the total itself.
  int64_t size = -1;
  std::vector<DownloadFile> list = GameManager::FilterFiles(oldFiles, newFiles, size);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "c");
  EXPECT_EQ(list[1].Name, "b");
  EXPECT_EQ(size, 55);
}

// Names are judged by their components, so "..a/b.." passes although it contains two dots twice.
// Empty and "." components are refused as well, as are backslashes.
TEST_F(GameManagerTest, NamesThatWouldLeaveTheDataDirectoryAreRefused) {
  std::string root = engine.dir() / "data";
  engine::fs::CreateDirectories(root + "/sub");
  // "link/x" looks harmless as text but would be written into /tmp, so the check has to look at
  // the directories on disk.
  std::filesystem::create_directory_symlink("/tmp", root + "/link");
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"a.lua", true},    {"Lua64/x/y.lua", true}, {"..", false},     {"../a", false},     {"sub/../../a", false},
      {"sub/./a", false}, {"/etc/passwd", false},  {"", false},       {"a\\..\\b", false}, {"sub//a", false},
      {"sub/", false},    {"link/x", false},       {"..a/b..", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateFiles::IsSafeName(c.name, root + "/"), c.safe);
  }
}

// The first line is the header and is passed over. The carriage return and the spaces around the
// first entry are dropped, the blank line is ignored and the Lua32 entry is left out without an
// error. A size that is no number refuses the list and hands back its line.
TEST_F(GameManagerTest, ListEntriesAreTrimmedAndTheOtherWordSizeIsSkipped) {
  std::string bad;
  auto table = UpdateFiles::ParseEntries("9|2|Android\r\n a|m1|3 \r\n\nLua32/x.lua|m|1\nLua64/x.lua|m2|4", "Lua32/",
                                         engine.dir().path(), &bad);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ(table->entries()[0].Size, 3);
  EXPECT_EQ(table->entries()[1].Name, "Lua64/x.lua");
  EXPECT_FALSE(UpdateFiles::ParseEntries("h\na|m|three", "Lua32/", engine.dir().path(), &bad));
  EXPECT_EQ(bad, "a|m|three");
}

TEST_F(GameManagerTest, NamesOfTheClientsOwnFilesAreRefused) {
  // The data directory as the pipeline passes it: the data store lives in it.
  std::string root = engine::Application::persistentDataPath() + "/";
  ASSERT_EQ(AppDataUtil::RootPath(), root + "AppData/");
  engine::fs::CreateDirectories(root);
  // The temporary suffix and the reserved folders are matched without regard to case. AppData and
  // .staged are reserved only as the first component, so "data/AppData/x" is allowed, and .part
  // only at the end, so "x.part.lua" is too.
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"data/x.part", false}, {"x.PART", false},  {"AppData/.appDefault.tmp", false}, {"AppData/_save", false},
      {"appdata/x", false},   {"AppData", false}, {"data/AppData/x", true},           {"x.part.lua", true},
      {"AppDataX/y", true},   {"part", true},     {".staged/journal", false},         {".Staged/x@m", false},
      {"a/.staged/x", true},  {".stagedX", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateFiles::IsSafeName(c.name, root), c.safe);
  }
  std::string bad;
  // One refused name rejects the whole list, although the line after it is good.
  EXPECT_FALSE(UpdateFiles::ParseEntries("1|2|Android\ndata/x.part|m|1\ndata/x|m|1", "Lua32/", root, &bad));
  EXPECT_EQ(bad, "data/x.part|m|1");
}

// The largest 64-bit size plus 0 still fits. Adding 1 doesn't, and the line reported is the one
// that passes the limit, "b", not the last one.
TEST_F(GameManagerTest, AListWhoseSizesSumPastSixtyFourBitsIsABadLine) {
  std::string bad;
  std::string max = std::to_string(std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(UpdateFiles::ParseEntries("1|2|x\na|m|" + max + "\nb|m|0", "Lua32/", engine.dir().path(), &bad));
  EXPECT_FALSE(UpdateFiles::ParseEntries("1|2|x\na|m|" + max + "\nb|m|1\nc|m|1", "Lua32/", engine.dir().path(), &bad));
  EXPECT_EQ(bad, "b|m|1");

  FileTable oldFiles, newFiles;
  newFiles.Set({"a", "1", std::numeric_limits<int64_t>::max()});
  newFiles.Set({"b", "2", 5});
  int64_t size = 0;
  EXPECT_EQ(GameManager::FilterFiles(oldFiles, newFiles, size).size(), 2u);
  // FilterFiles has no error to return, so its total stops at the maximum instead of wrapping to a
  // negative size; both files stay in the list.
  EXPECT_EQ(size, std::numeric_limits<int64_t>::max());
}

// The argument is already a percentage, not a fraction, and the text carries no percent sign.
TEST_F(GameManagerTest, PercentagesHaveTwoDecimals) {
  EXPECT_EQ(UpdateFiles::Percent(0), "0.00");
  EXPECT_EQ(UpdateFiles::Percent(33.3333f), "33.33");
  EXPECT_EQ(UpdateFiles::Percent(100), "100.00");
}

}  // namespace
