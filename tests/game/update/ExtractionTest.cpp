// The copy of the package into the data directory: its failures, the list's
// names, the stored versions and the percentages; and the paths that start the
// scripts without a remote update.

#include "tests/game/update/UpdateWorld.h"

#include "game/data/ZipUtility.h"
#include "game/update/AndroidUnzipCallback.h"

using namespace update_testing;

namespace {

// Runs the pipeline's copy from the package, or from an expansion archive, into the data directory
// and checks what is left behind: the view's message, log lines, files and stored versions. The
// constructor supplies the default check file and a static server; each test then builds or
// damages a package, boots and runs to the end. Where a package must be damaged after it was
// built, its source folder is edited and the archive zipped again. The unzip callback's arithmetic
// is also tested alone, without a world.
class ExtractionTest : public ::testing::Test {
 protected:
  ExtractionTest() {
    world.WriteDefaultCheck();
    world.StartStaticServer();
  }
  // Boots a package whose list is replaced by listText.
  void BootWithList(const std::string& listText, engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
    // The platform is set before the package is built, since the list's file name depends on it.
    world.device().platform = platform;
    world.BuildPackage(PackageTree(), 1);
    std::string name = world.platformName() + "_files.txt";
    world.dir.Write("pkgsrc/assets/" + name, listText);
    if (platform == engine::RuntimePlatform::Android) {
      // zip adds to an archive that exists, so the old one goes first; otherwise entries removed
      // from the source folder would stay in it.
      fs::RemoveAll(world.device().package);
      std::string cmd = "cd '" + world.dir / "pkgsrc" + "' && zip -q -r -X '" + world.device().package + "' .";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    world.Publish(PackageTree(), 1);
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
  }
  UpdateWorld world;
};

TEST_F(ExtractionTest, BadListsStopTheCopyWithTheirMessage) {
  // The message tells the stages apart: a list that can't be parsed or holds a refused name gives
  // one text, a good name without a file behind it gives another. On iOS a bad list is reported
  // with the download's text.
  struct Case {
    const char* what;
    std::string list;
    engine::RuntimePlatform platform;
    std::string message;
  } cases[] = {
      {"a header that is no integer", "many|1|Android\nLua64/Main.lua|x|1", engine::RuntimePlatform::Android,
       "资源加速错误"},
      {"an empty list", "", engine::RuntimePlatform::Android, "资源加速错误"},
      {"a name that climbs out", "1|1|Android\n../outside.lua|x|1", engine::RuntimePlatform::Android, "资源加速错误"},
      {"an absolute name", "1|1|Android\n/etc/passwd|x|1", engine::RuntimePlatform::Android, "资源加速错误"},
      {"a listed file the package lacks", "1|1|Android\nnot/there.bin|x|1", engine::RuntimePlatform::Android,
       "资源加速失败,请重试!"},
      {"an iOS header that is no integer", "many|1|iOS\nLua64/Main.lua|x|1", engine::RuntimePlatform::Ios,
       "更新下载错误"},
      {"an iOS name that climbs out", "1|1|iOS\n../x.lua|x|1", engine::RuntimePlatform::Ios, "更新下载错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Stop();
    // Each case has to be a first start; data left by the one before could make the copy
    // unnecessary.
    fs::RemoveAll(world.dir / "device");
    BootWithList(c.list, c.platform);
    EXPECT_TRUE(world.ErrorShown());
    EXPECT_FALSE(world.Started());
    EXPECT_EQ(world.view()->desc->text(), c.message);
    EXPECT_FALSE(fs::Exists(world.dir / "outside.lua"));
    EXPECT_FALSE(fs::Exists(world.DataPath() + "../x.lua"));
    // The published version must stay unrecorded after a failed copy, so that the next start
    // doesn't take the copy for complete.
    EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "");
    EXPECT_TRUE(world.PartFiles().empty());
  }
  // Reads the log of the last case, whose list holds this name.
  EXPECT_TRUE(world.engine->log().ContainsPrefix("error line:../x.lua"));
}

TEST_F(ExtractionTest, APackageWithoutItsResourceListSaysWhichFileIsMissing) {
  for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::Ios}) {
    SCOPED_TRACE(static_cast<int>(platform));
    world.Stop();
    fs::RemoveAll(world.dir / "device");
    world.device().platform = platform;
    world.BuildPackage(PackageTree(), 1);
    std::string name = world.platformName() + "_files.txt";
    // For iOS this is enough, while Android reads the archive and needs it zipped again below.
    fs::RemoveAll(world.dir / ("pkgsrc/assets/" + name));
    if (platform == engine::RuntimePlatform::Android) {
      fs::RemoveAll(world.device().package);
      std::string cmd = "cd '" + world.dir / "pkgsrc" + "' && zip -q -r -X '" + world.device().package + "' .";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.ErrorShown());
    auto errors = world.engine->log().Texts(engine::LogLevel::Error);
    // Exactly one error may name the list. Only the start and end of the line are compared, as the
    // path between them depends on the temporary directory.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::string& t) {
                              return t.starts_with("the package has no resource list ") && t.ends_with(name);
                            }),
              1);
  }
}

TEST_F(ExtractionTest, AFailedUnzipOfTheExpansionArchiveStops) {
  world.BuildPackage(PackageTree(), 1);
  fs::CreateDirectories(fs::DirectoryOf(world.ObbPath()));
  // The file's presence alone makes the pipeline choose the expansion archive, so the failure
  // comes from unzipping it and not from the package, which is intact.
  fs::WriteFile(world.ObbPath(), "this is no zip archive");
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.ErrorShown());
  EXPECT_EQ(world.view()->desc->text(), "资源加速失败,请重试!");
  EXPECT_TRUE(world.engine->log().Contains("解压发生错误"));
}

TEST_F(ExtractionTest, PercentagesCountTheHeaderAndStopShortOfAHundred) {
  world.BuildPackage(PackageTree(), 1);
  // The line has no sixth field, so no content address is set and the remote update is skipped.
  // The recorder then sees only the copy's percentages.
  world.WriteCheck("[Official]\ndefault,9.9.9,0,c,d\n");
  world.Boot();
  // Attached between boot and the first steps, so that no percentage is missed.
  auto* recorder = world.RecordProgress();
  ASSERT_TRUE(world.RunToEnd());
  // Five files of this word size after the header line: 1/6 ... 5/6 of a hundred.
  EXPECT_EQ(recorder->bodies, (std::vector<std::string>{"16.67", "33.33", "50.00", "66.67", "83.33"}));
}

TEST_F(ExtractionTest, TheExpansionArchivesProgressCountsInflatedBytesAndEndsAtAHundred) {
  // Zeros shrink a thousandfold: against the archive's length the count
  // would pass 100 % at once.
  Tree tree = PackageTree();
  // 24 MiB of zeros, enough for the progress to be reported while the unzip is still under way.
  tree["big.bin"] = std::string(24 << 20, '\0');
  for (const auto& [name, content] : tree) world.dir.Write("obbsrc/" + name, content);
  world.dir.Write("obbsrc/Android_files.txt", ListText(tree, 1, "Android"));
  fs::CreateDirectories(fs::DirectoryOf(world.ObbPath()));
  std::string cmd = "cd '" + world.dir / "obbsrc" + "' && zip -q -r -X '" + world.ObbPath() + "' . >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  world.BuildPackage(PackageTree(), 1);
  world.WriteCheck("[Official]\ndefault,9.9.9,0,c,d\n");
  world.Boot();
  auto* recorder = world.RecordProgress();
  ASSERT_TRUE(world.RunToEnd(30));
  ASSERT_TRUE(world.Started());
  ASSERT_FALSE(recorder->bodies.empty());
  // std::stod throws on text that isn't a number, so a stray word among the percentages fails the
  // test as well.
  for (const std::string& body : recorder->bodies) EXPECT_LE(std::stod(body), 100.0) << body;
  EXPECT_EQ(recorder->bodies.back(), "100.00");
}

// Percent is count over size, held to at most 1: 50 of 200 gives 0.25 and 150 of 100 gives 1. A
// size of 0 can't be divided by, so it reads 0 until the unzip is completed and 1 after it; an
// unknown size of -1 reads 0.
TEST(AndroidUnzipCallbackTest, PercentStaysWithinTheTotalAndAnEmptyArchiveEndsAtOne) {
  struct Case {
    int64_t size;
    int64_t count;
    bool completed;
    float percent;
  } cases[] = {
      {0, 0, false, 0.0f}, {0, 0, true, 1.0f}, {200, 50, false, 0.25f}, {100, 150, false, 1.0f}, {-1, 5, false, 0.0f},
  };
  for (const auto& c : cases) {
    LuaFramework::AndroidUnzipCallback callback;
    callback._size = c.size;
    callback._count = c.count;
    callback.IsCompleted = c.completed;
    EXPECT_FLOAT_EQ(callback.Percent(), c.percent) << c.size << " " << c.count << " " << c.completed;
  }
}

TEST(AndroidUnzipCallbackTest, TheTotalIsWhatTheEntriesInflateTo) {
  TempDir dir;
  dir.Write("src/zeros.bin", std::string(1 << 20, '\0'));
  dir.Write("src/sub/text.txt", "twelve bytes");
  dir.Write("src/sub/empty.txt", "");
  std::string archive = dir / "a.zip";
  std::string cmd = "cd '" + dir / "src" + "' && zip -q -r -X '" + archive + "' . >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The sum is 1048576 + 12 + 0 = 1048588 bytes; the folder and the empty file add nothing.
  EXPECT_EQ(LuaFramework::AndroidUnzipCallback::UncompressedSize(archive, -1), (1 << 20) + 12);
  // A file that is no archive returns the fallback passed as second argument.
  EXPECT_EQ(LuaFramework::AndroidUnzipCallback::UncompressedSize(dir / "src/sub/text.txt", -1), -1);

  LuaFramework::AndroidUnzipCallback callback(archive);
  ZipUtility::Unzip(archive, dir / "out", "", &callback);
  EXPECT_EQ(callback._size, (1 << 20) + 12);
  // The bytes counted while unzipping must meet the total exactly, or the bar would stop short of
  // its end or reach it early.
  EXPECT_EQ(callback._count, (1 << 20) + 12);
  EXPECT_FLOAT_EQ(callback.Percent(), 1.0f);
}

// The first line has no sixth field and so no content address. The second has one, but its version
// 1.0.0 equals the application's own, which turns the store check on and forbids the update.
TEST_F(ExtractionTest, WithoutAContentServerOrWithUpdatesDisabledTheScriptsStartAtOnce) {
  struct Case {
    const char* check;
    const char* log;
  } cases[] = {
      {"[Official]\ndefault,9.9.9,0,c,d\n", "[+] WebURL 未配置，跳过更新"},
      {"[Official]\ndefault,1.0.0,0,c,d,on\n", "此次启动禁止更新：debugMode:False appstorecheck:True needupdate:True"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    world.Stop();
    world.BuildPackage(PackageTree(), 1);
    world.WriteCheck(c.check);
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.Started());
    EXPECT_TRUE(world.engine->log().Contains(c.log));
    // The scripts can only have come from the package, since nothing was downloaded.
    EXPECT_EQ(world.Data("Lua64/Main.lua"), Script("main64 v1"));
  }
}

TEST_F(ExtractionTest, ABadConfigKeepsTheDefaultVersionAndTheCheckGoesOn) {
  // Exactly three fields are a configuration; fewer or more are not.
  for (const char* config : {"two|fields", "417|demo|1.01|more"}) {
    SCOPED_TRACE(config);
    world.Stop();
    fs::RemoveAll(world.dir / "device");
    world.BuildPackage(PackageTree(), 1, config);
    world.Publish(PackageTree(), 1);
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.Started());
    EXPECT_TRUE(world.engine->log().Contains(std::string("config.txt配置错误:") + config));
    EXPECT_FALSE(world.engine->log().ContainsPrefix("Config text:"));
    EXPECT_EQ(LuaFramework::AppConst::PubVer(), "1.00");
  }
}

TEST_F(ExtractionTest, AnUnreadableConfigIsReportedAndTheCheckGoesOn) {
  world.BuildPackage(PackageTree(), 1);
  fs::RemoveAll(world.dir / "pkgsrc/assets/Config.txt");
  fs::RemoveAll(world.device().package);
  std::string cmd = "cd '" + world.dir / "pkgsrc" + "' && zip -q -r -X '" + world.device().package + "' .";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  world.Publish(PackageTree(), 1);
  world.Boot();
  // Waits for the scripts' start itself: the missing file is reported but must not end the run.
  ASSERT_TRUE(testing_support::StepUntil(*world.engine, [&] { return world.Started(); }));
  auto& log = world.engine->log();
  EXPECT_TRUE(log.ContainsPrefix("下载Config.txt 错误: jar:file://"));
  // The failed read leaves an empty text, which is then refused as a configuration too.
  EXPECT_TRUE(log.Contains("config.txt配置错误:"));
  EXPECT_TRUE(log.ContainsPrefix("web check url:http://" + world.host + "/417/check.now?v="));
  EXPECT_EQ(LuaFramework::AppConst::PubVer(), "1.00");
}

}  // namespace
