// The pipeline from boot to the scripts' start, against a static file server
// on 127.0.0.1 that is not ours.

#include "tests/game/update/UpdateWorld.h"

#include "engine/ui/Slider.h"
#include "game/update/GameManager.h"

using namespace update_testing;
using LuaFramework::AppConst;

namespace {

// Boots the client on a version 1 package and lets it run through the check, the copy, the
// manifest comparison and the downloads, up to the scripts' start or the error button. A test
// first arranges package, check file and published tree, then calls Boot() and RunToEnd(), and
// last reads the data directory, data store, log and view. Updated() is the usual newer tree, the
// package's with only ui.assetbundle changed, so one download is expected from it. Booting again
// in the same world keeps the device's data unless the test deletes it, which is how later starts
// are tested.
Tree Updated() {
  Tree tree = PackageTree();
  tree["ui.assetbundle"] = "ui bundle v2";
  return tree;
}

class UpdatePipelineTest : public ::testing::Test {
 protected:
  // Publishing is left to the tests, because the version and content on the server are what most
  // of them vary. Without it there is no manifest to fetch.
  void SetUp() override {
    world.BuildPackage(PackageTree(), 1);
    world.WriteDefaultCheck();
    world.StartStaticServer();
  }
  UpdateWorld world;
};

TEST_F(UpdatePipelineTest, AFirstStartExtractsTheUpdatesOneFileAndStartsTheScripts) {
  world.Publish(Updated(), 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_FALSE(world.ErrorShown());
  auto& log = world.engine->log();
  // Nothing is recorded before the first start, hence the empty version and the forced copy.
  EXPECT_TRUE(log.Contains("发布版本:1.00, 记录的版本:, force:True"));
  EXPECT_TRUE(log.Contains("CDN版本:2 本地版本:1"));
  EXPECT_TRUE(log.Contains("更新文件:" + world.DataPath() + "ui.assetbundle"));
  EXPECT_TRUE(log.Contains("main64 v1"));
  EXPECT_TRUE(log.Contains("OnInitOK"));
  EXPECT_FALSE(log.Contains("main32 v1"));
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v2");
  // The stored list is now the server's, version line included, so the next comparison starts from
  // what was really installed.
  EXPECT_EQ(world.Data("Android_files.txt"), ListText(Updated(), 2, "Android"));
  EXPECT_EQ(world.Data("Lua32/Main.lua"), "<missing>");
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "2");
  EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "1.00");
  // The retarget records name the files to be loaded from the data directory. Bundles are entered,
  // scripts and their data files are not.
  auto retarget = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  EXPECT_TRUE(retarget.Contains("ui.assetbundle"));
  EXPECT_TRUE(retarget.Contains("Android"));
  EXPECT_FALSE(retarget.Contains("Lua64/Main.lua"));
  EXPECT_FALSE(retarget.Contains("Lua64/data.json"));
  EXPECT_TRUE(world.PartFiles().empty());
  auto* view = world.view();
  ASSERT_NE(view, nullptr);
  // The one download has 12 bytes, and 12 / 1024 KB is shown as 0.01.
  EXPECT_EQ(view->desc->text(), "本次更新大小(0.01KB), 请稍后...");
  EXPECT_EQ(view->progress->text(), "100.00%");
  EXPECT_FLOAT_EQ(view->bar->value(), 1.0f);
}

// The second boot works on the data of the first. The log is fetched after it, so the lines
// checked below belong to the second run only.
TEST_F(UpdatePipelineTest, ASecondStartCopiesAndDownloadsNothing) {
  world.Publish(Updated(), 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  auto& log = world.engine->log();
  EXPECT_TRUE(log.Contains("发布版本:1.00, 记录的版本:1.00, force:False"));
  EXPECT_FALSE(log.ContainsPrefix("从"));
  // Both versions are 2 here: an equal version counts as up to date, not only a higher one.
  EXPECT_TRUE(log.Contains("本地版本比较高，不需要更新，直接进入游戏。"));
  EXPECT_FALSE(log.ContainsPrefix("更新文件:"));
}

// The version number alone decides that the lists are compared, but with no differing entry there
// is nothing to download. The list on disk keeps its old header, and only the recorded resource
// version moves to 2.
TEST_F(UpdatePipelineTest, ANewerManifestWithoutAChangedFileKeepsTheListButRecordsItsVersion) {
  world.Publish(PackageTree(), 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started()) << world.view()->desc->text();
  EXPECT_TRUE(world.engine->log().Contains("CDN版本:2 本地版本:1"));
  EXPECT_FALSE(world.engine->log().ContainsPrefix("更新文件:"));
  EXPECT_EQ(world.Data("Android_files.txt"), ListText(PackageTree(), 1, "Android")) << "not rewritten";
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "2");
}

TEST_F(UpdatePipelineTest, EverySlashEndingTheContentAddressGoesBeforeTheVersionButTheManifestKeepsThem) {
  // Set before anything is published, as the tree is placed and the address formed from it.
  world.contentPath = "/content///";
  world.Publish(Updated(), 2);
  // The development server takes over from the static one because it keeps a record of its
  // requests.
  world.StartDevServer();
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started()) << world.view()->desc->text();
  const std::string file = "ui.assetbundle@" + engine::Md5Hex("ui bundle v2");
  // The server logs a request after answering it: wait for the download's line.
  auto downloadLogged = [&] {
    for (const std::string& target : world.Requests())
      if (target.ends_with(file)) return true;
    return false;
  };
  ASSERT_TRUE(testing_support::StepUntil(*world.engine, downloadLogged));
  std::vector<std::string> requests = world.Requests();
  // The check file, the manifest and the single changed bundle, in that order.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[1].starts_with("/content///Android_files.txt?v=")) << requests[1];
  // The slashes at the end are dropped before "/v2/" is added, while the manifest's address above
  // is the configured one with the file name put straight after it.
  EXPECT_EQ(requests[2], "/content/v2/" + file);
}

TEST_F(UpdatePipelineTest, ANewPublishedVersionInThePackageCopiesEverythingAgain) {
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  std::string stale = world.DataPath() + "stale.txt";
  fs::WriteFile(stale, "left by the old version");
  // The third field of the configuration is the published version. The resource version stays at
  // 1, so this change alone has to cause the copy.
  world.BuildPackage(PackageTree(), 1, "417|demo|1.01");
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  // The copy isn't forced: 1.01 differing from the recorded 1.00 is reason enough.
  EXPECT_TRUE(world.engine->log().Contains("发布版本:1.01, 记录的版本:1.00, force:False"));
  // The old tree is cleared before copying, so files that the new package doesn't have can't
  // linger.
  EXPECT_FALSE(fs::Exists(stale));
  EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "1.01");
}

// The data store lies inside the directory that a new copy clears. The player's groups and the
// other keys of the default group must come through, while the published version and the retarget
// records are written anew.
TEST_F(UpdatePipelineTest, AForcedCopyKeepsThePlayersSavedDataAndRedoesOnlyItsOwnRecords) {
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  AppDataUtil::SetString("_save", "hero", "ann");
  AppDataUtil::SaveData("_save", false);
  AppDataUtil::SetString("", "volume", "7");
  auto retarget = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  // An entry for a file in no package, which only a rebuilt table can lose.
  retarget.Set("gone.assetbundle", true);
  AppDataUtil::SetDic("retarget", "downloads", retarget);
  AppDataUtil::SaveData("retarget", false);
  AppDataUtil::SaveData("", false);
  fs::WriteFile(world.DataPath() + "stale.txt", "left by the old version");
  world.BuildPackage(PackageTree(), 1, "417|demo|1.01");
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started());
  EXPECT_TRUE(world.engine->log().ContainsPrefix("从"));
  EXPECT_FALSE(fs::Exists(world.DataPath() + "stale.txt"));
  EXPECT_EQ(AppDataUtil::GetString("_save", "hero"), "ann");
  EXPECT_EQ(AppDataUtil::GetString("", "volume"), "7");
  EXPECT_EQ(AppDataUtil::GetString("", "PubVersion"), "1.01");
  retarget = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  EXPECT_FALSE(retarget.Contains("gone.assetbundle"));
  EXPECT_TRUE(retarget.Contains("ui.assetbundle"));
}

TEST_F(UpdatePipelineTest, ADefaultFileThatCannotBeReadIsReplacedByTheForcedCopy) {
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  // The run is stopped first, so the file is damaged while no client is using the store.
  world.Stop();
  fs::WriteFile(world.DataPath() + "AppData/appDefault", "no binary object stream");
  // Missing scripts force the copy, whatever versions are recorded.
  fs::RemoveAll(world.DataPath() + "Lua64");
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started());
  // Shows that the first run left a readable file behind: the version is found in it again and
  // nothing is copied.
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.engine->log().Contains("发布版本:1.00, 记录的版本:1.00, force:False"));
  EXPECT_FALSE(world.engine->log().ContainsPrefix("从"));
}

TEST_F(UpdatePipelineTest, AForcedCopyThatStopsHalfWayIsMadeAgainAtTheNextStart) {
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  // Same versions, but the scripts are gone: the copy is forced, and fails
  // on a listed file the package lacks, after the list and the scripts.
  fs::RemoveAll(world.DataPath() + "Lua64");
  Tree broken = PackageTree();
  // Listed in the package but removed from its folder below, so the copy fails on this file.
  broken["zz/missing.bin"] = "listed only";
  world.BuildPackage(broken, 1);
  fs::RemoveAll(world.dir / "pkgsrc/assets/zz");
  fs::RemoveAll(world.device().package);
  std::string cmd = "cd '" + world.dir / "pkgsrc" + "' && zip -q -r -X '" + world.device().package + "' .";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.ErrorShown());
  EXPECT_TRUE(fs::IsDirectory(world.DataPath() + "Lua64"));
  world.BuildPackage(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started());
  // The script folder is back, so nothing forces a copy any more. Only the empty recorded version
  // makes this start copy again, which is why it has to be cleared before a copy begins and
  // written after it ends.
  EXPECT_TRUE(world.engine->log().Contains("发布版本:1.00, 记录的版本:, force:False"));
  EXPECT_TRUE(world.engine->log().ContainsPrefix("从"));
}

TEST_F(UpdatePipelineTest, AProcessOfThirtyTwoBitsUsesOnlyItsOwnScripts) {
  // SetUp built its package for the default device, so it is built again after the word size
  // changes.
  world.device().wordSize = 32;
  world.BuildPackage(PackageTree(), 1);
  Tree tree = PackageTree();
  // Both script folders change on the server, so a client that ignored its word size would
  // download the 64-bit one too.
  tree["Lua64/Main.lua"] = Script("main64 v2");
  tree["Lua32/Main.lua"] = Script("main32 v2");
  world.Publish(tree, 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.engine->log().Contains("main32 v2"));
  EXPECT_EQ(world.Data("Lua64/Main.lua"), "<missing>");
  EXPECT_FALSE(world.engine->log().ContainsPrefix("更新文件:" + world.DataPath() + "Lua64/"));
}

TEST_F(UpdatePipelineTest, AnExpansionArchiveIsUnzippedInsteadOfCopyingFileByFile) {
  // The archive holds both script folders; the other word size's goes away.
  Tree tree = PackageTree();
  std::string src = world.dir / "obbsrc";
  for (const auto& [name, content] : tree) world.dir.Write("obbsrc/" + name, content);
  // The archive needs its own list, as it replaces the package's files entirely.
  world.dir.Write("obbsrc/Android_files.txt", ListText(tree, 1, "Android"));
  fs::CreateDirectories(fs::DirectoryOf(world.ObbPath()));
  std::string cmd = "cd '" + src + "' && zip -q -r -X '" + world.ObbPath() + "' . >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  world.Publish(tree, 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_FALSE(world.ErrorShown());
  EXPECT_TRUE(world.engine->log().Contains("use obb:" + world.ObbPath()));
  // Unzipping can't leave out single entries as the copy does, so the other folder has to be
  // removed afterwards.
  EXPECT_EQ(world.Data("Lua32/Main.lua"), "<missing>");
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v1");
  auto retarget = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  // The retarget records must be filled on this path as well, though no file was copied singly.
  EXPECT_TRUE(retarget.Contains("ui.assetbundle"));
}

TEST_F(UpdatePipelineTest, OnIosOnlyScriptsAndDataAreCopied) {
  world.device().platform = engine::RuntimePlatform::Ios;
  world.BuildPackage(PackageTree(), 1);
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_FALSE(world.ErrorShown());
  EXPECT_EQ(world.Data("Lua64/Main.lua"), Script("main64 v1"));
  // Both script folders are copied here, unlike on Android, where the other word size is left out.
  EXPECT_EQ(world.Data("Lua32/Main.lua"), Script("main32 v1"));
  // The bundle isn't copied on this platform, and with equal versions it isn't downloaded either.
  EXPECT_EQ(world.Data("ui.assetbundle"), "<missing>");
}

TEST_F(UpdatePipelineTest, OnIosASecondStartCopiesNothingAndKeepsTheDataStore) {
  world.device().platform = engine::RuntimePlatform::Ios;
  world.BuildPackage(PackageTree(), 1);
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started());
  AppDataUtil::SetString("_save", "hero", "ann");
  AppDataUtil::SaveData("_save", false);
  // Every path in the store is noted before the second start, so a file deleted by it is noticed
  // even if its values could still be read from memory.
  std::vector<std::string> before;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(AppDataUtil::RootPath()))
    before.push_back(entry.path().string());
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started());
  auto& log = world.engine->log();
  EXPECT_TRUE(log.Contains("发布版本:1.00, 记录的版本:1.00, force:False"));
  EXPECT_FALSE(log.ContainsPrefix("从"));
  for (const std::string& path : before) EXPECT_TRUE(fs::Exists(path)) << path;
  EXPECT_EQ(AppDataUtil::GetString("_save", "hero"), "ann");
}

// Each case starts from a working server and an empty data directory and then breaks one thing, so
// the message can be traced to that change. Messages are compared whole, including the reason
// after the colon.
TEST_F(UpdatePipelineTest, FailuresEndWithTheErrorButtonAndNothingHalfWritten) {
  struct Case {
    const char* what;
    std::function<void(UpdateWorld&)> arrange;
    std::string message;
  } cases[] = {
      {"no check file", [](UpdateWorld& w) { fs::RemoveAll(w.serverRoot + "/417"); },
       "服务器检查失败:HTTP/1.0 404 File not found"},
      {"no section for this build",
       [](UpdateWorld& w) { w.WriteCheck("[Market]\ncom.game417.client,9.9.9,0,c,d,on\n"); },
       "服务器检查失败:检查文件缺少渠道Official的配置"},
      {"a section without a usable line", [](UpdateWorld& w) { w.WriteCheck("[Official]\n# nothing\nshort,line\n"); },
       "服务器检查失败:渠道Official没有可用的配置"},
      {"no manifest", [](UpdateWorld& w) { fs::RemoveAll(w.serverRoot + "/content"); },
       "更新下载错误:HTTP/1.0 404 File not found"},
      {"a manifest header of two fields",
       [](UpdateWorld& w) { w.dir.Write("served/content/Android_files.txt", "1|2\nui.assetbundle|x|1"); },
       "清单格式解析错误"},
      {"a manifest version that is no integer",
       [](UpdateWorld& w) { w.dir.Write("served/content/Android_files.txt", "1|two|Android\n"); }, "清单版本解析错误"},
      {"a manifest line without size",
       [](UpdateWorld& w) { w.dir.Write("served/content/Android_files.txt", "1|2|Android\nui.assetbundle|abc\n"); },
       "远程资源解析错误"},
      {"a manifest name that climbs out",
       [](UpdateWorld& w) { w.dir.Write("served/content/Android_files.txt", "1|2|Android\n../evil.lua|abc|3\n"); },
       "远程资源解析错误"},
      {"an absolute manifest name",
       [](UpdateWorld& w) { w.dir.Write("served/content/Android_files.txt", "1|2|Android\n/tmp/evil|abc|3\n"); },
       "远程资源解析错误"},
      {"a manifest name on a download's temporary file",
       [](UpdateWorld& w) {
         // The first name is the one the download of ui.assetbundle uses for its unfinished file,
         // so the two entries would write over each other.
         w.dir.Write("served/content/Android_files.txt",
                     "1|2|Android\nui.assetbundle.part|abc|3\nui.assetbundle|abc|3\n");
       },
       "远程资源解析错误"},
      {"a manifest name inside the data store",
       [](UpdateWorld& w) {
         w.dir.Write("served/content/Android_files.txt", "1|2|Android\nAppData/.appDefault.tmp|abc|3\n");
       },
       "远程资源解析错误"},
      {"manifest sizes past 64 bits",
       [](UpdateWorld& w) {
         // The first size is the largest a signed 64-bit number holds, so the second one pushes
         // the sum past it.
         w.dir.Write("served/content/Android_files.txt", "1|2|Android\na|m|9223372036854775807\nb|m|1\n");
       },
       "远程资源解析错误"},
      {"a missing versioned file",
       [](UpdateWorld& w) {
         w.Publish(Updated(), 2);
         // The manifest stays and still names version 2, so the run gets as far as the download.
         fs::RemoveAll(w.serverRoot + "/content/v2");
       },
       "更新下载错误:HTTP/1.0 404 File not found"},
      {"a versioned file with other bytes",
       [](UpdateWorld& w) {
         w.Publish(Updated(), 2);
         // The stored name keeps the MD5 of the listed bytes, and the new content has the same
         // length, so only the checksum can reveal the change.
         w.dir.Write("served/content/v2/ui.assetbundle@" + engine::Md5Hex("ui bundle v2"), "ui bundle v3");
       },
       "更新下载错误:ui.assetbundle has MD5 " + engine::Md5Hex("ui bundle v3") + ", its listed MD5 is " +
           engine::Md5Hex("ui bundle v2")},
      {"a versioned file shorter than listed",
       [](UpdateWorld& w) {
         w.Publish(Updated(), 2);
         w.dir.Write("served/content/v2/ui.assetbundle@" + engine::Md5Hex("ui bundle v2"), "ui");
       },
       "更新下载错误:ui.assetbundle has MD5 " + engine::Md5Hex("ui") + ", its listed MD5 is " +
           engine::Md5Hex("ui bundle v2")},
      {"a versioned file longer than listed",
       [](UpdateWorld& w) {
         w.Publish(Updated(), 2);
         w.dir.Write("served/content/v2/ui.assetbundle@" + engine::Md5Hex("ui bundle v2"), "ui bundle v2 and more");
       },
       "更新下载错误:ui.assetbundle has MD5 " + engine::Md5Hex("ui bundle v2 and more") + ", its listed MD5 is " +
           engine::Md5Hex("ui bundle v2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Stop();
    fs::RemoveAll(world.serverRoot);
    // Without this the copy of an earlier case would satisfy the later ones, and a failed check
    // could no longer be seen to come before any copy.
    fs::RemoveAll(world.DataPath());
    world.WriteDefaultCheck();
    world.Publish(PackageTree(), 1);
    // Comes after the default files, because it overwrites or deletes some of them.
    c.arrange(world);
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.ErrorShown());
    EXPECT_FALSE(world.Started());
    EXPECT_EQ(world.view()->desc->text(), c.message);
    EXPECT_TRUE(world.PartFiles().empty());
    // A failed check comes before the copy; after it, what was there before
    // the failed download stays.
    bool copied = !c.message.starts_with("服务器检查失败");
    // Even a case that fails in the download leaves the package's own version of the bundle in
    // place, not a missing or partly written file.
    EXPECT_EQ(world.Data("ui.assetbundle"), copied ? "ui bundle v1" : "<missing>");
    EXPECT_FALSE(fs::Exists(world.dir / "evil.lua"));
  }
}

TEST_F(UpdatePipelineTest, TheErrorButtonRestartsAndTheNextRunSucceeds) {
  world.Publish(Updated(), 2);
  // Removes only the versioned files. The manifest still announces the update, so the first run
  // fails while downloading.
  fs::RemoveAll(world.serverRoot + "/content/v2");
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.ErrorShown());
  world.Publish(Updated(), 2);
  // Goes through the button's listener, so its binding is tested along with the restart.
  world.view()->button->onClick.Invoke();
  // The restart isn't carried out inside the click; it needs these frames before the new run can
  // be stepped.
  world.engine->Step(2);
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started());
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v2");
  EXPECT_TRUE(world.engine->log().Contains("~GameManager was destroyed"));
}

TEST_F(UpdatePipelineTest, TheDevServersFaultsEndWithTheErrorButtonAndKeepTheOldFile) {
  const std::string file = "/content/v2/ui.assetbundle@" + engine::Md5Hex("ui bundle v2");
  struct Case {
    // A fault is written as a path, an equals sign and what the server does to requests for it.
    std::string fault;
    std::string messagePrefix;
  } cases[] = {
      {"/417/check.now=status:503", "服务器检查失败:HTTP/1.1 503 Service Unavailable"},
      {"/417/check.now=drop", "服务器检查失败:"},
      {"/content/Android_files.txt=status:500", "更新下载错误:HTTP/1.1 500 Internal Server Error"},
      {file + "=status:404", "更新下载错误:HTTP/1.1 404 Not Found"},
      {file + "=drop", "更新下载错误:"},
      {file + "=truncate:4", "更新下载错误:"},
      {file + "=corrupt", "更新下载错误:ui.assetbundle has MD5 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    world.Stop();
    fs::RemoveAll(world.DataPath());
    world.Publish(Updated(), 2);
    world.StartDevServer({c.fault});
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.ErrorShown());
    EXPECT_FALSE(world.Started());
    // Only the start is compared: after a broken connection the text behind the colon comes from
    // the transfer library.
    EXPECT_EQ(world.view()->desc->text().rfind(c.messagePrefix, 0), 0u) << world.view()->desc->text();
    EXPECT_TRUE(world.PartFiles().empty());
    bool copied = !c.messagePrefix.starts_with("服务器检查失败");
    EXPECT_EQ(world.Data("ui.assetbundle"), copied ? "ui bundle v1" : "<missing>");
    // The new resource version may be recorded only once every download has succeeded, or the next
    // start would think itself up to date.
    EXPECT_NE(AppDataUtil::GetString("", "ResVersion"), "2");
  }
}

// The limit is 8388608 bytes and the filler alone has 9437184. In the check file a usable line
// comes first and the filler is only a comment, so nothing but the size can make it fail.
TEST_F(UpdatePipelineTest, AnOversizedCheckFileOrManifestFailsItsStep) {
  const std::string endless(9u << 20, '#');
  const std::string refused = "the response body is larger than 8388608 bytes";
  struct Case {
    const char* what;
    std::function<void(UpdateWorld&)> arrange;
    std::string message;
  } cases[] = {
      {"check file", [&](UpdateWorld& w) { w.WriteCheck("[Official]\ndefault,9.9.9,0,c,d,on\n" + endless); },
       "服务器检查失败:" + refused},
      {"manifest", [&](UpdateWorld& w) { w.dir.Write("served/content/Android_files.txt", "1|2|Android\n" + endless); },
       "更新下载错误:" + refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Stop();
    fs::RemoveAll(world.serverRoot);
    world.WriteDefaultCheck();
    world.Publish(Updated(), 2);
    c.arrange(world);
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.ErrorShown());
    EXPECT_EQ(world.view()->desc->text(), c.message);
  }
}

TEST_F(UpdatePipelineTest, ACheckOrManifestRequestWithoutProgressFailsItsStep) {
  // A limit of 1 against stalls of 60 lets the client give up long before the server would go on.
  LuaFramework::GameManager::SetStallTimeout(1);
  struct Case {
    std::string fault;
    std::string messagePrefix;
  } cases[] = {
      {"/417/check.now=stall:60", "服务器检查失败:"},
      {"/content/Android_files.txt=stall:60", "更新下载错误:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    world.Stop();
    world.Publish(Updated(), 2);
    world.StartDevServer({c.fault});
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    EXPECT_TRUE(world.ErrorShown());
    std::string text = world.view()->desc->text();
    EXPECT_EQ(text.rfind(c.messagePrefix, 0), 0u) << text;
    // Tells the time limit apart from a dropped connection, which would begin with the same
    // prefix.
    EXPECT_NE(text.find("too slow"), std::string::npos) << text;
  }
}

TEST_F(UpdatePipelineTest, AStalledDownloadFailsOnceTheServerGoesAway) {
  world.Publish(Updated(), 2);
  world.StartDevServer({"/content/v2/*=stall:60"});
  world.Boot();
  // The run must still be waiting here; the status line checked next shows that it has reached the
  // download.
  EXPECT_FALSE(world.RunToEnd(1.5));
  EXPECT_EQ(world.view()->desc->text(), "本次更新大小(0.01KB), 请稍后...");
  // Destroying the server breaks the open connection, which is what ends the stalled transfer.
  world.server.reset();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.ErrorShown());
  EXPECT_TRUE(world.PartFiles().empty());
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v1");
  // The server's list was fetched before the download but must not replace the stored one until
  // the files it names are there.
  EXPECT_EQ(world.Data("Android_files.txt"), ListText(PackageTree(), 1, "Android"));
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "1");
}

// Keeps the two servers interchangeable: tests that inject faults rely on the development server
// behaving like the static one when no fault is set.
TEST_F(UpdatePipelineTest, TheSameRunAgainstTheDevServerUpdatesLikeAnyStaticServer) {
  world.Publish(Updated(), 2);
  world.StartDevServer();
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started()) << world.view()->desc->text();
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v2");
}

TEST_F(UpdatePipelineTest, AnUpperCaseMd5IsFetchedAsListedAndAcceptedForItsBytes) {
  std::string upper = engine::Md5Hex("ui bundle v2");
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string manifest = ListText(Updated(), 2, "Android");
  manifest.replace(manifest.find(engine::Md5Hex("ui bundle v2")), upper.size(), upper);
  world.dir.Write("served/content/Android_files.txt", manifest);
  // Only the upper-case name exists on the server, so a client that changed the case for its
  // request would get a 404. The bytes' own MD5 must then match without regard to case.
  world.dir.Write("served/content/v2/ui.assetbundle@" + upper, "ui bundle v2");
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started()) << world.view()->desc->text();
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v2");
  // The stored list is the manifest as received, with the upper-case digits kept.
  EXPECT_EQ(world.Data("Android_files.txt"), manifest);
}

// The total size is 0, so a share of it can't be computed by division; the finished download must
// still read 100.00.
TEST_F(UpdatePipelineTest, DownloadsOfNothingButEmptyFilesReadAHundredPercent) {
  Tree tree = PackageTree();
  tree["Lua64/empty.lua"] = "";
  world.Publish(tree, 2);
  world.Boot();
  auto* recorder = world.RecordProgress();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started()) << world.view()->desc->text();
  EXPECT_EQ(world.Data("Lua64/empty.lua"), "");
  EXPECT_EQ(world.view()->desc->text(), "本次更新大小(0.00KB), 请稍后...");
  // After the copy's percentages: the manifest's, then the one download's.
  ASSERT_GE(recorder->bodies.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(recorder->bodies.end() - 5, recorder->bodies.end()),
            (std::vector<std::string>{"0", "100", "0", "100.00", "Over"}));
}

// Unescaped, '#' would cut the address off as a fragment, '?' would start a query and '%' would
// begin an escape. The names also hold a space, a plus sign and bytes beyond ASCII, and on disk
// they must appear exactly as listed.
TEST_F(UpdatePipelineTest, NamesThatAreNoPlainUrlTextReachTheServerIntact) {
  Tree tree = Updated();
  tree["sub dir/ui pack#1+100%.assetbundle"] = "escaped bundle";
  tree["Lua64/\xe4\xb8\xad?.lua"] = "-- escaped script";
  world.Publish(tree, 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started()) << world.view()->desc->text();
  EXPECT_EQ(world.Data("sub dir/ui pack#1+100%.assetbundle"), "escaped bundle");
  EXPECT_EQ(world.Data("Lua64/\xe4\xb8\xad?.lua"), "-- escaped script");
}

TEST_F(UpdatePipelineTest, ALargeFileStreamsThroughTheWriterAndIsCheckedLikeASmallOne) {
  // Larger than the writer's backlog, so the transfer pauses and resumes.
  std::string big(20 << 20, '\0');
  // The bytes vary with their index, so the file isn't one repeated value.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  Tree tree = Updated();
  tree["big.bin"] = big;
  world.Publish(tree, 2);
  // The two faulty runs come first and the one without a fault last, each from an empty data
  // directory.
  for (const char* fault : {"/content/v2/big.bin*=corrupt", "/content/v2/big.bin*=truncate:9000000", ""}) {
    SCOPED_TRACE(fault);
    world.Stop();
    fs::RemoveAll(world.DataPath());
    if (*fault)
      world.StartDevServer({fault});
    else
      world.StartDevServer();
    world.Boot();
    ASSERT_TRUE(world.RunToEnd(60));
    EXPECT_TRUE(world.PartFiles().empty());
    if (*fault) {
      EXPECT_TRUE(world.ErrorShown());
      // The final name appears only after the checksum has matched, so a failed transfer leaves
      // neither this file nor its temporary one.
      EXPECT_FALSE(fs::Exists(world.DataPath() + "big.bin"));
    } else {
      EXPECT_TRUE(world.Started()) << world.view()->desc->text();
      // Compared as a bool to keep 20 MiB out of a failure message.
      EXPECT_TRUE(world.Data("big.bin") == big);
    }
  }
}

}  // namespace
