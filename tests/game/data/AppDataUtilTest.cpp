/*
 * Exercises the keyed data store of AppDataUtil against real files under the root it reports.
 * Tests set and get values through the static calls, then look at the same file on disk, either as
 * raw bytes or decoded with the nrbf Reader, and read the error log of the running TestEngine. The
 * store keeps loaded files in static memory shared by the whole process, so ForgetAll stands in
 * for a restart: what a get returns after it must have come from disk. Expected bytes come from
 * hex fixtures or from the nrbf Writer.
 */
#include "game/data/AppDataUtil.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "tests/engine/nrbf/StreamBuilder.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using engine::nrbf::DictionaryValue;
using engine::nrbf::Value;
using testing_support::TestEngine;
namespace stdfs = std::filesystem;

namespace {

// Leaves every device setting at its default except the platform, so a test that uses it varies
// only that.
engine::DeviceSettings OnPlatform(engine::RuntimePlatform platform) {
  engine::DeviceSettings d;
  d.platform = platform;
  return d;
}

class AppDataUtilTest : public ::testing::Test {
 protected:
  // The store is static and outlives a test, so it is emptied on both sides; otherwise a
  // dictionary loaded by one test would answer the gets of the next.
  void SetUp() override { AppDataUtil::ForgetAll(); }
  void TearDown() override { AppDataUtil::ForgetAll(); }

  std::string root() const { return AppDataUtil::RootPath(); }
  // The placeholder keeps a file that is absent apart from one that exists with zero bytes, which
  // several tests expect after a first load.
  std::string Disk(const std::string& name) const { return engine::fs::ReadFile(root() + name).value_or("<missing>"); }
  bool OnDisk(const std::string& name) const { return engine::fs::Exists(root() + name); }
  void PutOnDisk(const std::string& name, const std::string& bytes) const {
    // Names may hold slashes, as in "s/data.tmp123456", so the parent directories are made first.
    // The assertion below ends only this helper, not the calling test, though it still marks the
    // test as failed.
    engine::fs::CreateDirectories(engine::fs::DirectoryOf(root() + name));
    ASSERT_TRUE(engine::fs::WriteFile(root() + name, bytes));
  }
  // Writes a file the way the store does, without going through it.
  void SaveOnDisk(const std::string& name, std::initializer_list<std::pair<Value, Value>> entries) const {
    // Keys and values are both plain Value objects here, which is the dictionary type the store
    // accepts when it loads; a dictionary typed more narrowly is refused as an invalid format.
    auto d = DictionaryValue::Make();
    for (const auto& [k, v] : entries) d->entries.Set(k, v);
    PutOnDisk(name, engine::nrbf::Writer::Write(Value(d)));
  }
  // Reads the log of the fixture's engine. A test that starts a second TestEngine has to read that
  // one's log instead.
  std::vector<std::string> Errors() { return engine.log().Texts(engine::LogLevel::Error); }

  // Built before SetUp and destroyed after TearDown, so both ForgetAll calls run while an engine
  // is alive.
  TestEngine engine;
};

// The other tests find their files through RootPath, so the exact "/AppData/" suffix with its
// closing slash matters: names are appended to it directly. A platform without a data directory
// gives an empty string.
TEST_F(AppDataUtilTest, RootIsThePersistentDataDirectoryOnAndroidAndIosOnly) {
  struct Case {
    engine::RuntimePlatform platform;
    bool hasRoot;
  };
  for (Case c : {Case{engine::RuntimePlatform::Android, true}, Case{engine::RuntimePlatform::Ios, true},
                 Case{engine::RuntimePlatform::Linux, false}}) {
    SCOPED_TRACE(std::string(engine::RuntimePlatformName(c.platform)));
    // This engine lives for one round of the loop, and RootPath is asked while it is the latest
    // one started, so the answer follows its platform and not the fixture's.
    TestEngine device(OnPlatform(c.platform));
    EXPECT_EQ(AppDataUtil::RootPath(), c.hasRoot ? engine::Application::persistentDataPath() + "/AppData/" : "");
  }
}

// A get is not free of side effects: loading a file that does not exist creates it with zero
// bytes, along with its directories. The empty file name stands for "appDefault".
TEST_F(AppDataUtilTest, GetStringOfAMissingFileIsEmptyAndLeavesAnEmptyFile) {
  EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "");
  EXPECT_EQ(Disk("appDefault"), "");
  EXPECT_EQ(AppDataUtil::GetString("maps/mine/state", "cell"), "");
  EXPECT_EQ(Disk("maps/mine/state"), "");
  EXPECT_TRUE(Errors().empty());
}

// Types are matched strictly, with no conversion between int, float, string and dictionary. For
// example "i" holds 7, yet GetFloat on it gives 0.0f and GetString gives an empty string, and none
// of these mismatches is logged.
TEST_F(AppDataUtilTest, TypedGetsReturnTheirFallbackForAbsentKeysAndOtherTypes) {
  AppDataUtil::SetString("", "s", "text");
  AppDataUtil::SetInt("", "i", 7);
  AppDataUtil::SetFloat("", "f", 2.5f);
  AppDataUtil::SetDic("", "d", std::map<std::string, bool>{{"x", true}});
  EXPECT_EQ(AppDataUtil::GetString("", "s"), "text");
  EXPECT_EQ(AppDataUtil::GetInt("", "i"), 7);
  EXPECT_EQ(AppDataUtil::GetFloat("", "f"), 2.5f);
  for (const char* key : {"s", "f", "d", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(AppDataUtil::GetInt("", key), 0);
  }
  for (const char* key : {"s", "i", "d", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(AppDataUtil::GetFloat("", key), 0.0f);
  }
  for (const char* key : {"i", "f", "d", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(AppDataUtil::GetString("", key), "");
  }
  EXPECT_TRUE((AppDataUtil::GetDic<std::string, bool>("", "s").empty()));
  // The element type counts too: "d" was stored as string to bool, so asking for string to int32_t
  // gives an empty result and not converted entries.
  EXPECT_TRUE((AppDataUtil::GetDic<std::string, int32_t>("", "d").empty()));
  // A set replaces a value of any type.
  AppDataUtil::SetInt("", "s", 3);
  EXPECT_EQ(AppDataUtil::GetInt("", "s"), 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AppDataUtilTest, AnUnsavedSetIsSeenByEveryReaderButLostAtTheEndOfTheProcess) {
  AppDataUtil::SetString("player", "name", "hero");
  EXPECT_EQ(AppDataUtil::GetString("player", "name"), "hero");
  // The file exists because the set had to load it first, but it still has zero bytes: only
  // SaveData puts entries on disk.
  EXPECT_EQ(Disk("player"), "");
  AppDataUtil::ForgetAll();
  EXPECT_EQ(AppDataUtil::GetString("player", "name"), "");
}

// Compares the saved file byte for byte with a fixture, so a change in entry order, value types or
// encoding shows up here even if the store could still read its own output.
TEST_F(AppDataUtilTest, SaveDataWritesTheReferenceStreamAndReleaseRereadsFromDisk) {
  AppDataUtil::SetString("", "PubVersion", "1.0.2");
  AppDataUtil::SetString("", "ResVersion", "25");
  AppDataUtil::SetInt("", "MusicOn", 1);
  AppDataUtil::SetFloat("", "Volume", 0.5f);
  AppDataUtil::SaveData("", true);
  EXPECT_EQ(Disk("appDefault"), nrbf_test::LoadFixture("appDefault.hex"));
  // IsLoaded only asks and does not load, so it shows the release. The GetFloat after it is what
  // brings the file back into memory.
  EXPECT_FALSE(AppDataUtil::IsLoaded(""));
  EXPECT_EQ(AppDataUtil::GetFloat("", "Volume"), 0.5f);
  EXPECT_TRUE(AppDataUtil::IsLoaded(""));
  // Without release the dictionary stays in memory.
  AppDataUtil::SetInt("", "MusicOn", 0);
  AppDataUtil::SaveData("", false);
  EXPECT_TRUE(AppDataUtil::IsLoaded(""));
  AppDataUtil::ForgetAll();
  EXPECT_EQ(AppDataUtil::GetInt("", "MusicOn"), 0);
  // Zero is also the fallback of GetInt, so the MusicOn check alone would pass on an empty store;
  // this string shows that the file was really read again.
  EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "1.0.2");
  EXPECT_TRUE(Errors().empty());
}

// SaveData does not load on demand. A name that no get, set or InitFile has touched is skipped
// silently, and unlike a get it leaves no empty file behind.
TEST_F(AppDataUtilTest, SaveDataOfAFileNeverLoadedWritesNothing) {
  AppDataUtil::SaveData("never", true);
  AppDataUtil::SaveData("", false);
  EXPECT_FALSE(OnDisk("never"));
  EXPECT_FALSE(OnDisk("appDefault"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AppDataUtilTest, AShorterRewriteHoldsExactlyTheNewDictionary) {
  for (int i = 0; i < 20; ++i) AppDataUtil::SetString("log", "entry" + std::to_string(i), std::string(100, 'x'));
  AppDataUtil::SaveData("log", false);
  size_t longSize = Disk("log").size();
  // Starts at 1, so entry0 is the one entry left out of twenty and the second save is much shorter
  // than the first.
  for (int i = 1; i < 20; ++i) AppDataUtil::DeleteData("log", "entry" + std::to_string(i));
  AppDataUtil::SaveData("log", true);
  std::string bytes = Disk("log");
  EXPECT_LT(bytes.size(), longSize);
  // No tail of the longer content: the file is exactly the stream of what it holds.
  EXPECT_EQ(engine::nrbf::Writer::Write(engine::nrbf::Reader::Read(bytes)), bytes);
  EXPECT_EQ(engine::nrbf::Reader::Read(bytes).AsDictionary()->entries.size(), 1u);
  EXPECT_EQ(AppDataUtil::GetString("log", "entry0"), std::string(100, 'x'));
  EXPECT_EQ(AppDataUtil::GetString("log", "entry1"), "");
  // No temporary file stays beside it.
  size_t files = 0;
  for (const auto& e : stdfs::directory_iterator(root())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

TEST_F(AppDataUtilTest, ReadsAFileOfAnEarlierReleaseWithATailAfterItsEnd) {
  // Appends the bytes of another fixture from offset 40 on, which follow the end of the first
  // stream and must be ignored.
  PutOnDisk("appDefault", nrbf_test::LoadFixture("appDefault.hex") + nrbf_test::LoadFixture("retarget.hex").substr(40));
  EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "1.0.2");
  EXPECT_EQ(AppDataUtil::GetInt("", "MusicOn"), 1);
  EXPECT_EQ(AppDataUtil::GetFloat("", "Volume"), 0.5f);
}

TEST_F(AppDataUtilTest, AFailedSaveLogsAndKeepsTheDictionaryInMemory) {
  AppDataUtil::SetInt("blocked", "n", 1);
  // A directory where the file should go: the rename over it fails.
  ASSERT_TRUE(engine::fs::RemoveAll(root() + "blocked"));
  ASSERT_TRUE(engine::fs::CreateDirectories(root() + "blocked/inside"));
  AppDataUtil::SaveData("blocked", true);
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(root() + "blocked SaveData failed\n")) << errors[0];
  // Release was requested, but a failed save cancels it; dropping the dictionary here would lose
  // the only copy of the value.
  EXPECT_TRUE(AppDataUtil::IsLoaded("blocked"));
  EXPECT_EQ(AppDataUtil::GetInt("blocked", "n"), 1);
}

// The size limit is applied when saving, so the store does not replace a readable file with one it
// could not load again. The failed save leaves both copies alone: the old file on disk and the
// full dictionary in memory.
TEST_F(AppDataUtilTest, ASaveTheReaderWouldRefuseFailsAndKeepsTheOldFile) {
  AppDataUtil::SetString("big", "old", "kept");
  AppDataUtil::SaveData("big", false);
  const std::string before = Disk("big");
  // With "old" this makes 180001 entries, which is over the limit. The later deletion of key100000
  // to key179999 leaves 100001, which is within it.
  for (int i = 0; i < 180000; ++i) AppDataUtil::SetString("big", "key" + std::to_string(i), "value");
  AppDataUtil::SaveData("big", true);
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(root() + "big SaveData failed\nthe data is more than the store can read back"))
      << errors[0];
  EXPECT_EQ(Disk("big"), before) << "the file on disk is unchanged";
  EXPECT_TRUE(AppDataUtil::IsLoaded("big")) << "and the data stays in memory";
  EXPECT_EQ(AppDataUtil::GetString("big", "key179999"), "value");

  // Within the bound the same store saves and reads back whole.
  for (int i = 100000; i < 180000; ++i) AppDataUtil::DeleteData("big", "key" + std::to_string(i));
  // The error of the refused save is still in the log and would otherwise fail the next check.
  engine.log().Clear();
  AppDataUtil::SaveData("big", true);
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(AppDataUtil::IsLoaded("big"));
  EXPECT_EQ(AppDataUtil::GetString("big", "key99999"), "value");
  EXPECT_EQ(AppDataUtil::GetString("big", "old"), "kept");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AppDataUtilTest, AnUnreadableFileLogsLoadDataFailedAndIsTriedAgainNextTime) {
  PutOnDisk("broken", "not a stream");
  EXPECT_EQ(AppDataUtil::GetInt("broken", "n"), 0);
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("LoadData failed\n")) << errors[0];
  // Something must follow the fixed first line, namely the reason, whose wording is left open
  // here.
  EXPECT_GT(errors[0].size(), std::string("LoadData failed\n").size());
  EXPECT_FALSE(AppDataUtil::IsLoaded("broken"));
  AppDataUtil::SetInt("broken", "n", 5);  // not stored: the file still cannot be read
  SaveOnDisk("broken", {{"n", int32_t{9}}});
  // The result is 9 and not 5: the failed load was not remembered, so this get reads the repaired
  // file, and the set made in between left nothing in memory.
  EXPECT_EQ(AppDataUtil::GetInt("broken", "n"), 9);
}

TEST_F(AppDataUtilTest, AFileHoldingAnotherTypeLogsTheInvalidFormatLineOfEachOperation) {
  // A valid stream, but of a string to int32_t dictionary and not of the general dictionary the
  // store works with. It therefore decodes without error and is turned down by its type.
  auto ints = engine::nrbf::ToDictionaryValue(std::map<std::string, int32_t>{{"n", 4}});
  PutOnDisk("other", engine::nrbf::Writer::Write(Value(ints)));
  struct Case {
    const char* operation;
    std::function<void()> call;
    const char* line;
  };
  const Case cases[] = {
      {"GetInt", [] { EXPECT_EQ(AppDataUtil::GetInt("other", "n"), 0); },
       "GetData Exception, invalid data format, path:other"},
      {"GetString", [] { EXPECT_EQ(AppDataUtil::GetString("other", "n"), ""); },
       "GetData Exception, invalid data format, path:other"},
      {"GetDic", [] { EXPECT_TRUE((AppDataUtil::GetDic<std::string, bool>("other", "n").empty())); },
       "GetData Exception, invalid data format, path:other"},
      {"SetFloat", [] { AppDataUtil::SetFloat("other", "n", 1.0f); },
       "SetData Exception, invalid data format, path:other"},
      {"SetDic", [] { AppDataUtil::SetDic("other", "n", std::map<std::string, bool>{}); },
       "SetData Exception, invalid data format, path:other"},
      {"DeleteData", [] { AppDataUtil::DeleteData("other", "n"); },
       "DeleteData Exception, invalid data format, path:other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Clearing before each call lets the comparison demand exactly one line per operation, so a
    // second message from the same call would fail too.
    engine.log().Clear();
    c.call();
    EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
  }
  // The file is left as it was.
  AppDataUtil::SaveData("other", false);
  // The file still decodes to the original map, so neither the refused sets nor the save has
  // replaced it.
  EXPECT_EQ(engine::nrbf::Reader::Read(Disk("other")), Value(ints));
}

TEST_F(AppDataUtilTest, DeleteDataRemovesTheKeyInMemoryOnly) {
  SaveOnDisk("prefs", {{"a", int32_t{1}}, {"b", int32_t{2}}});
  AppDataUtil::DeleteData("prefs", "a");
  // Deleting a key that is not there must not disturb the others.
  AppDataUtil::DeleteData("prefs", "absent");
  EXPECT_EQ(AppDataUtil::GetInt("prefs", "a"), 0);
  EXPECT_EQ(AppDataUtil::GetInt("prefs", "b"), 2);
  AppDataUtil::ForgetAll();
  // The deletion was never saved, so after forgetting, the old value 1 comes back from the file.
  EXPECT_EQ(AppDataUtil::GetInt("prefs", "a"), 1);
}

TEST_F(AppDataUtilTest, InitFileLoadsOrCreatesTheFileAndItsDirectories) {
  AppDataUtil::InitFile("battle/log/today");
  EXPECT_TRUE(AppDataUtil::IsLoaded("battle/log/today"));
  EXPECT_EQ(Disk("battle/log/today"), "");
  SaveOnDisk("ready", {{"k", "v"}});
  AppDataUtil::InitFile("ready");
  // With the file gone from disk, the value read next can only come from what InitFile loaded.
  engine::fs::RemoveAll(root() + "ready");
  EXPECT_EQ(AppDataUtil::GetString("ready", "k"), "v");  // from memory
}

// DeleteFile drops the dictionary as well as the file, and a name that was never used is no error.
// The empty name is the exception: other calls take it as "appDefault", but here it is refused.
TEST_F(AppDataUtilTest, DeleteFileForgetsAndDeletesAndRefusesAnEmptyName) {
  AppDataUtil::SetInt("gone", "n", 1);
  AppDataUtil::SaveData("gone", false);
  AppDataUtil::DeleteFile("gone");
  EXPECT_FALSE(AppDataUtil::IsLoaded("gone"));
  EXPECT_FALSE(OnDisk("gone"));
  AppDataUtil::DeleteFile("never-existed");
  EXPECT_TRUE(Errors().empty());
  // Loads and creates "appDefault" first, so that the refusal can be seen to leave both memory and
  // disk alone.
  AppDataUtil::InitFile("");
  AppDataUtil::DeleteFile("");
  EXPECT_EQ(Errors(), std::vector<std::string>{"DeleteFile failed, path:"});
  EXPECT_TRUE(AppDataUtil::IsLoaded(""));
  EXPECT_TRUE(OnDisk("appDefault"));
}

// A leading underscore protects, but the two places test it differently. On disk the last part of
// the path decides, so "sub/_keep" stays and "_dir/plain" goes. In memory the whole name decides,
// so "_mem" stays loaded while "sub/_keep" is forgotten.
TEST_F(AppDataUtilTest, ClearFilesWithoutForceKeepsProtectedNamesOnDiskAndInMemory) {
  for (const char* name : {"_keep", "drop", "sub/_keep", "sub/drop", "_dir/plain"}) {
    SaveOnDisk(name, {{"from", "disk"}});
  }
  AppDataUtil::SetString("_mem", "from", "memory");
  AppDataUtil::SetString("sub/_keep", "from", "memory");
  AppDataUtil::SetString("drop", "from", "memory");
  AppDataUtil::ClearFiles(false);
  EXPECT_TRUE(OnDisk("_keep"));
  EXPECT_TRUE(OnDisk("sub/_keep"));
  EXPECT_TRUE(OnDisk("_mem"));  // created by its load, protected by its name
  EXPECT_FALSE(OnDisk("drop"));
  EXPECT_FALSE(OnDisk("sub/drop"));
  EXPECT_FALSE(OnDisk("_dir/plain"));
  EXPECT_TRUE(engine::fs::IsDirectory(root() + "_dir"));
  EXPECT_TRUE(AppDataUtil::IsLoaded("_mem"));
  EXPECT_FALSE(AppDataUtil::IsLoaded("sub/_keep"));
  EXPECT_FALSE(AppDataUtil::IsLoaded("drop"));
  EXPECT_EQ(AppDataUtil::GetString("_mem", "from"), "memory");
  // The unsaved "memory" value went with the forgotten dictionary, and the protected file supplies
  // the older "disk" value.
  EXPECT_EQ(AppDataUtil::GetString("sub/_keep", "from"), "disk");
  EXPECT_EQ(AppDataUtil::GetString("drop", "from"), "");
}

TEST_F(AppDataUtilTest, ClearFilesWithForceDeletesEveryFileAndKeepsDirectories) {
  for (const char* name : {"_keep", "drop", "sub/_keep"}) SaveOnDisk(name, {{"k", "v"}});
  AppDataUtil::SetString("_mem", "k", "v");
  AppDataUtil::ClearFiles(true);
  EXPECT_FALSE(OnDisk("_keep"));
  EXPECT_FALSE(OnDisk("sub/_keep"));
  EXPECT_FALSE(OnDisk("_mem"));
  // Only files are deleted, even with force, so an emptied directory stays.
  EXPECT_TRUE(engine::fs::IsDirectory(root() + "sub"));
  EXPECT_FALSE(AppDataUtil::IsLoaded("_mem"));
}

// No file has been loaded or written yet in this test, so the root directory has not been created.
TEST_F(AppDataUtilTest, ClearFilesLogsAMissingRoot) {
  AppDataUtil::ClearFiles(false);
  EXPECT_EQ(Errors(), std::vector<std::string>{"ClearFiles Exception, root path is not exist"});
}

TEST_F(AppDataUtilTest, TheRetargetListIsADictionaryOfStringToBool) {
  auto downloads = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  EXPECT_TRUE(downloads.empty());
  // Reading does not store the empty dictionary.
  AppDataUtil::SaveData("retarget", true);
  // Saving a loaded but empty dictionary writes a real stream with zero entries, unlike the zero
  // bytes left by the load.
  EXPECT_EQ(engine::nrbf::Reader::Read(Disk("retarget")).AsDictionary()->entries.size(), 0u);
  downloads.Set("a.ab", true);
  downloads.Set("b.ab", true);
  AppDataUtil::SetDic("retarget", "downloads", downloads);
  AppDataUtil::SaveData("retarget", true);
  EXPECT_EQ(Disk("retarget"), nrbf_test::LoadFixture("retarget.hex"));
  auto back = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  // Copied into a vector so that the order of the entries is compared too, not just their
  // presence.
  std::vector<std::pair<std::string, bool>> entries(back.begin(), back.end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{{"a.ab", true}, {"b.ab", true}}));
  EXPECT_TRUE((AppDataUtil::GetDic<std::string, int32_t>("retarget", "downloads").empty()));
}

TEST_F(AppDataUtilTest, NamesThatLeaveTheRootAreRefused) {
  for (const char* name : {"../outside", "sub/../../outside", "/tmp/outside"}) {
    SCOPED_TRACE(name);
    engine.log().Clear();
    AppDataUtil::SetString(name, "k", "v");
    EXPECT_EQ(AppDataUtil::GetString(name, "k"), "");
    EXPECT_FALSE(AppDataUtil::IsLoaded(name));
    AppDataUtil::DeleteFile(name);
    std::vector<std::string> errors = Errors();
    // One error each from the set, the get and the deletion. IsLoaded adds none.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], std::string("LoadData failed\ninvalid file name: ") + name);
    EXPECT_EQ(errors[2], std::string("DeleteFile failed, path:") + name);
  }
  // This is where "../outside" would land, one level above the AppData directory.
  EXPECT_FALSE(engine::fs::Exists(engine::Application::persistentDataPath() + "/outside"));
}

TEST_F(AppDataUtilTest, APlatformWithoutADataDirectoryHasNoStore) {
  // From here on messages go to this engine, so the check below reads its log and not the
  // fixture's through Errors().
  TestEngine desktop(OnPlatform(engine::RuntimePlatform::Linux));
  EXPECT_EQ(AppDataUtil::GetInt("", "n"), 0);
  AppDataUtil::ClearFiles(true);
  EXPECT_EQ(desktop.log().Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"LoadData failed\nno data directory on this platform",
                                      "ClearFiles Exception, root path is not exist"}));
}

// Names are brought to one form before they are used as keys or paths. If "sub/f" and "sub//f" had
// separate dictionaries, the second save would overwrite the first and lose "one". The pair "./"
// and "." names the root directory itself, so nothing is stored and every get gives 0.
TEST_F(AppDataUtilTest, AFileNamedInTwoWaysIsOneFileInMemoryAndOnDisk) {
  struct Case {
    std::string a, b;
  };
  for (const Case& c : {Case{"sub/f", "sub//f"}, Case{"./g", "g"}, Case{"x/./y", "x/y/"}, Case{"./", "."}}) {
    SCOPED_TRACE(c.a + " and " + c.b);
    AppDataUtil::SetInt(c.a, "one", 1);
    AppDataUtil::SetInt(c.b, "two", 2);
    AppDataUtil::SaveData(c.a, true);
    AppDataUtil::SaveData(c.b, true);
    EXPECT_EQ(AppDataUtil::GetInt(c.a, "one"), c.a == "./" ? 0 : 1);
    EXPECT_EQ(AppDataUtil::GetInt(c.b, "two"), c.a == "./" ? 0 : 2);
    EXPECT_EQ(AppDataUtil::GetInt(c.b, "one"), c.a == "./" ? 0 : 1);
  }
  // Deletes through the second spelling and checks through the first.
  AppDataUtil::DeleteFile("sub//f");
  EXPECT_FALSE(AppDataUtil::IsLoaded("sub/f"));
  EXPECT_FALSE(OnDisk("sub/f"));
}

TEST_F(AppDataUtilTest, SavesLeaveNoTemporaryFilesBeside) {
  // A leftover with the temporary name pattern of "data" must also be gone at the end, not only
  // those of the two saves made here.
  PutOnDisk("s/data.tmp123456", "left by a killed save of an earlier build");
  AppDataUtil::SetInt("s/data", "k", 1);
  AppDataUtil::SaveData("s/data", false);
  AppDataUtil::SaveData("s/data", false);
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(root() + "s")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"data"});
}

}  // namespace
