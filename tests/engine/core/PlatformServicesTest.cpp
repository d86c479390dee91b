// The device's storage, the package archive, preferences and the log sinks.

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/PackageArchive.h"
#include "engine/core/Preferences.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <vector>

using namespace engine;
using testing_support::TempDir;
using testing_support::TestEngine;

namespace {

// Paths are derived from the settings handed in, so both layouts can be checked with directories
// that need not exist.
TEST(DeviceTest, AndroidAndIosStorageLayouts) {
  DeviceSettings android;
  android.platform = RuntimePlatform::Android;
  android.identifier = "com.x.y";
  android.root = "/r";
  android.package = "/p/base.apk";
  Device a(android);
  EXPECT_EQ(a.persistentDataPath(), "/r/Android/data/com.x.y/files");
  EXPECT_EQ(a.temporaryCachePath(), "/r/Android/data/com.x.y/cache");
  EXPECT_EQ(a.packageContentPath(), "jar:file:///p/base.apk!/assets");
  EXPECT_EQ(a.androidStoragePath(), "/r/Android");
  EXPECT_EQ(a.dataPath(), "/p/base.apk");

  // The copy keeps the root and identifier, so the different answers below come from the platform
  // and the package path.
  DeviceSettings ios = android;
  ios.platform = RuntimePlatform::Ios;
  ios.package = "/p/App";
  Device i(ios);
  EXPECT_EQ(i.persistentDataPath(), "/r/Documents");
  EXPECT_EQ(i.packageContentPath(), "/p/App/assets");
  // On iOS this path is the empty string, so callers have to test for that before they append to
  // it.
  EXPECT_EQ(i.androidStoragePath(), "");
}

TEST(PackageArchiveTest, EntriesOfAnApkReadByArchivePath) {
  TempDir dir;
  dir.Write("src/assets/Config.txt", "a|b|c");
  dir.Write("src/bin/scenes.json", "{}");
  std::string apk = dir / "base.apk";
  // The cd makes the stored names relative to src, giving "assets/Config.txt" rather than
  // "src/assets/Config.txt". The test needs a shell and the zip tool on the machine, and the
  // quotes keep paths with spaces whole.
  std::string cmd = "cd '" + dir.path() + "/src' && zip -q -r '" + apk + "' .";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(fs::ReadFile(apk + "!/assets/Config.txt"), std::optional<std::string>("a|b|c"));
  // The URL form, as packageContentPath() builds it for Android, reaches the same entry as the
  // plain path.
  EXPECT_EQ(fs::ReadFile("jar:file://" + apk + "!/assets/Config.txt"), std::optional<std::string>("a|b|c"));
  EXPECT_TRUE(fs::Exists(apk + "!/bin/scenes.json"));
  EXPECT_FALSE(fs::Exists(apk + "!/assets/missing.txt"));
  EXPECT_FALSE(fs::ReadFile(apk + "!/assets/missing.txt"));
  // A missing archive reads like a missing entry: an empty optional and no exception.
  EXPECT_FALSE(fs::ReadFile(dir / "nothere.apk!/assets/Config.txt"));
  auto archive = PackageArchive::Open(apk);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Size("assets/Config.txt"), 5);
  // zip -r also stores an entry for each directory, which is why "assets/" itself is listed beside
  // its file.
  EXPECT_EQ(archive->List("assets/"), (std::vector<std::string>{"assets/", "assets/Config.txt"}));
}

// Three instances share one path in turn: one that is dropped unsaved, one that saves, and one
// that reads the result.
TEST(PreferencesTest, ValuesPersistAcrossInstancesOnlyAfterSave) {
  TempDir dir;
  std::string path = dir / "prefs/p.json";
  {
    Preferences p(path);
    p.SetInt("i", 7);
    p.SetFloat("f", 0.5f);
    p.SetString("s", "text");
    EXPECT_EQ(p.GetInt("s", -1), -1);  // wrong type: the fallback
  }
  // Leaving the scope destroyed the store without a Save, and that must not write the file.
  EXPECT_FALSE(fs::Exists(path));
  {
    // "f" is left unset this time, so finding it later would mean that values of the unsaved
    // instance had leaked through.
    Preferences p(path);
    p.SetInt("i", 7);
    p.SetString("s", "text");
    ASSERT_TRUE(p.Save());
  }
  Preferences again(path);
  EXPECT_EQ(again.GetInt("i"), 7);
  EXPECT_EQ(again.GetString("s"), "text");
  EXPECT_FALSE(again.HasKey("f"));
  // No temporary files are left beside it.
  int files = 0;
  // The bool adds 0 or 1 per entry. A temporary file left behind by the save would make the count
  // 2.
  for (auto& e : std::filesystem::directory_iterator(dir / "prefs")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// No Save is called here: Shutdown has to write the store by itself.
TEST(PreferencesTest, EngineSavesItsStoreInPrivateStorageWhenItShutsDown) {
  std::string file;
  {
    TestEngine engine;
    engine->preferences().SetInt("417_BackSound", 1);
    file = engine->preferences().filePath();
    EXPECT_NE(file.find("/data/data/com.game417.client/"), std::string::npos);
    engine->Shutdown();
    EXPECT_TRUE(fs::Exists(file));
    // A second store opened on the same path shows what reached the disk, not what the engine
    // still holds in memory.
    EXPECT_EQ(Preferences(file).GetInt("417_BackSound"), 1);
  }
}

// "YYYY-MM-DDTHH:MM:SS.mmmZ" back to a time.
std::optional<std::chrono::system_clock::time_point> ParseUtc(const std::string& text) {
  std::tm utc{};
  int millis = 0;
  // All seven numbers must be converted. With fewer, the fields of utc would be partly filled, so
  // the caller gets nullopt instead of a wrong time.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                  &utc.tm_min, &utc.tm_sec, &millis) != 7)
    return std::nullopt;
  // std::tm counts years from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  // timegm reads the fields as UTC, where mktime would shift them by the local zone. The
  // milliseconds are added afterwards because time_t holds whole seconds here.
  return std::chrono::system_clock::from_time_t(timegm(&utc)) + std::chrono::milliseconds(millis);
}

TEST(LogTest, JsonLinesSinkWritesTimeRunLevelFrameAndTextAndTheSwitchSilencesAll) {
  TempDir dir;
  TestEngine engine;
  auto sink = std::make_shared<JsonLinesSink>(dir / "log.jsonl");
  Log::AddSink(sink);
  // Two frames are stepped first so that the "frame" field has a value other than zero to show.
  engine.Step(2);
  // Log times carry whole milliseconds, so a line written at 5.0007 s may read 5.000 and seem
  // older than a finer clock reading. One millisecond of slack absorbs that.
  const auto before = std::chrono::system_clock::now() - std::chrono::milliseconds(1);
  Log::Warning("careful \"quoted\" 中文");
  Log::Info("second");
  // The switch is global to Log and stops even errors. It has to be turned on again, or the second
  // run below would log nothing.
  Log::SetEnabled(false);
  Log::Error("hidden");
  Log::SetEnabled(true);
  Log::RemoveSink(sink);
  // The id is copied out because the sink is released on the next line.
  const std::string firstRun = sink->runId();
  sink.reset();
  // A second run appending to the same file has its own id.
  auto again = std::make_shared<JsonLinesSink>(dir / "log.jsonl");
  Log::AddSink(again);
  Log::Info("next run");
  Log::RemoveSink(again);
  const std::string secondRun = again->runId();
  again.reset();
  const auto after = std::chrono::system_clock::now();

  auto text = fs::ReadFile(dir / "log.jsonl");
  ASSERT_TRUE(text);
  std::vector<nlohmann::ordered_json> lines;
  // Each newline ends one record, and text after the last newline would be ignored. A line that is
  // not valid JSON makes parse throw, which fails the test.
  for (size_t start = 0, end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::ordered_json::parse(text->substr(start, end - start)));
  ASSERT_EQ(lines.size(), 3u) << *text;
  // The raw text is compared, not the parsed value, because parsing would hide the key order, the
  // escaped quotes and the unescaped UTF-8.
  const std::string first = text->substr(0, text->find('\n'));
  EXPECT_EQ(first.substr(first.find(",\"level\"")),
            R"(,"level":"warning","frame":2,"text":"careful \"quoted\" 中文"})");
  EXPECT_TRUE(std::regex_match(lines[0]["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")))
      << lines[0]["time"];
  EXPECT_TRUE(std::regex_match(firstRun, std::regex("[0-9a-f]{16}"))) << firstRun;
  EXPECT_NE(firstRun, secondRun);
  // Two lines came from the first sink and one from the second. The size check above keeps the
  // index into this array in range.
  const std::string wantRun[] = {firstRun, firstRun, secondRun};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i]["run"], wantRun[i]);
    auto time = ParseUtc(lines[i]["time"].get<std::string>());
    ASSERT_TRUE(time) << lines[i]["time"];
    EXPECT_LE(before, *time);
    EXPECT_GE(after, *time);
  }
  // The engine's own captured log is silenced by the switch too, not just the file.
  EXPECT_FALSE(engine.log().Contains("hidden"));
}

// The new text is much shorter than the old 100 bytes, so overwriting in place without truncating
// would leave 95 of the x's behind.
TEST(FileUtilTest, AtomicWriteReplacesTheWholeFile) {
  TempDir dir;
  std::string path = dir.Write("f.bin", std::string(100, 'x'));
  ASSERT_TRUE(fs::WriteFileAtomic(path, "short"));
  EXPECT_EQ(fs::ReadFile(path), std::optional<std::string>("short"));
  std::string error;
  // Missing parent directories are not created by this call: it returns false and fills the
  // optional error text.
  EXPECT_FALSE(fs::WriteFileAtomic(dir / "no/such/dir/f.bin", "x", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
