// A remote update is one step for the data directory: failures, kills, cut
// transfers, stalls and a full disk leave one whole version live, against
// Python's static file server and our dev server's fault rules on 127.0.0.1.

#include "tests/game/update/UpdateWorld.h"

#include "engine/ui/Text.h"
#include "game/update/GameManager.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

// Boots the game against a local HTTP server, runs it to its end and reads the data directory back
// to see which version's bytes it holds. Version and Versioned give the content and its served
// path; a test publishes that under a version number and compares the live files, the stored
// ResVersion and the staging folder afterwards. Further boots on the same directory show how a
// start resumes or finishes what an earlier one left. The kill test runs the same pipeline in a
// child process, a second run of this binary, and inspects the disk after each kill.
extern char** environ;

using namespace update_testing;

namespace {

// The package's tree with every file of `count` extra ones marked by tag.
Tree Version(const std::string& tag, int count = 3) {
  // Starts from the package's own tree, so a file not overwritten here keeps its packaged bytes.
  // The two overwritten files and the count extra ones are the ones that differ from the package:
  // 5 by default, 42 for a count of 40.
  Tree tree = PackageTree();
  tree["Lua64/Main.lua"] = Script("main64 " + tag);
  tree["ui.assetbundle"] = "ui bundle " + tag;
  // Tags of equal length give files of equal size: pack/f0.bin is 2049 bytes for both A and B, so
  // only the content hash tells the two versions apart.
  for (int i = 0; i < count; ++i) tree["pack/f" + std::to_string(i) + ".bin"] = std::string(2048, 'a' + i) + tag;
  return tree;
}

// The path is relative to the world's directory and ends in the MD5 of the content, so content
// must be the exact published bytes or the path names no file.
std::string Versioned(const std::string& name, const std::string& content, int64_t version) {
  return "served/content/v" + std::to_string(version) + "/" + name + "@" + engine::Md5Hex(content);
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Polls every 5 ms for up to 10 seconds, because the server may write a request's line after the
// client has already moved on. The sleep is the loop's step, so a line that is already there
// returns at once.
bool EventuallyLogs(testing_support::LocalServer& server, const std::string& part) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(5)))
    if (Contains(server.Lines(), part)) return true;
  return false;
}

// The data directory holds tree's files (this process's scripts only).
void ExpectLive(const UpdateWorld& world, const Tree& tree) {
  for (const auto& [name, content] : tree) {
    // rfind with position 0 is a prefix test. The Lua32 scripts are left out because they belong
    // to the other word size and need not be in the data directory.
    if (name.rfind("Lua32/", 0) != 0) {
      EXPECT_EQ(world.Data(name), content) << name;
    }
  }
}

// Every file of the list in force (the journal's, while one is pending) holds
// its listed bytes: exactly one version is live or about to be.
void ExpectOneWholeVersion(const UpdateWorld& world) {
  const std::string data = world.DataPath();
  std::string list = world.Data("Android_files.txt");
  Tree pending;
  // While a journal exists, the data directory may hold a mix of old and new files, so the list to
  // check against is the one inside the journal and not the live Android_files.txt.
  if (auto journal = fs::ReadFile(data + ".staged/journal")) {
    // The journal is a line "version|count", then count lines "name|md5", then the full text of
    // the new file list. The views point into the journal's text and are valid only inside this
    // block.
    std::vector<std::string_view> lines = LuaFramework::UpdateFiles::Split(*journal, '\n');
    size_t count = std::stoul(std::string(LuaFramework::UpdateFiles::Split(lines[0], '|')[1]));
    // Tracks the byte offset where the list begins, one extra for each newline. For a first line
    // of "2|2" it starts at 4 and then grows by each entry's length plus one.
    size_t at = lines[0].size() + 1;
    for (size_t i = 1; i <= count; ++i) {
      std::string name(LuaFramework::UpdateFiles::Split(lines[i], '|')[0]);
      // A staged file is named like its journal entry with "@" in place of "|". If it is not in
      // the staging folder it counts as already moved, so it stays out of pending and its live
      // copy is checked below.
      if (auto staged = fs::ReadFile(data + ".staged/" + std::string(lines[i]).replace(name.size(), 1, "@")))
        pending[name] = *staged;
      at += lines[i].size() + 1;
    }
    list = journal->substr(at);
  }
  std::vector<std::string_view> lines = LuaFramework::UpdateFiles::Split(list, '\n');
  // An empty list would let the loop below pass without checking a single file. The assertion
  // leaves only this helper, so a caller that must stop has to ask HasFatalFailure itself.
  ASSERT_GT(lines.size(), 1u) << list;
  // Starts at 1 because the list's first line is a header and not a file entry.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string_view> fields = LuaFramework::UpdateFiles::Split(lines[i], '|');
    std::string name(fields[0]);
    if (name.rfind("Lua32/", 0) == 0) continue;
    // Takes the bytes the file will have once the pending moves are done: the staged copy if there
    // is one, otherwise the live file.
    std::string content = pending.count(name) ? pending[name] : world.Data(name);
    EXPECT_EQ(engine::Md5Hex(content), fields[1]) << name;
  }
}

class UpdateStagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.BuildPackage(PackageTree(), 1);
    world.WriteDefaultCheck();
  }
  UpdateWorld world;
};

TEST_F(UpdateStagingTest, AFailureOnTheLastFileLeavesTheOldVersionAndTheNextStartFetchesOnlyWhatIsMissing) {
  world.StartStaticServer();
  const Tree next = Version("v2");
  world.Publish(next, 2);
  // Takes one published file away, so its download fails while the list still names it.
  fs::RemoveAll(world.dir / Versioned("ui.assetbundle", next.at("ui.assetbundle"), 2));
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.ErrorShown());
  // Nothing of version 2 is live: the old scripts run with the old bundle.
  EXPECT_EQ(world.Data("Lua64/Main.lua"), Script("main64 v1"));
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v1");
  EXPECT_EQ(world.Data("pack/f0.bin"), "<missing>");
  EXPECT_EQ(world.Data("Android_files.txt"), ListText(PackageTree(), 1, "Android"));
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "1");
  // Main.lua and the three pack files were fetched; the ui bundle is the fifth changed file and
  // the one that failed.
  EXPECT_EQ(world.StagedFiles().size(), 4u);

  // The files already staged are no longer offered: only the missing one may
  // be fetched.
  fs::RemoveAll(world.serverRoot + "/content/v2");
  world.dir.Write(Versioned("ui.assetbundle", next.at("ui.assetbundle"), 2), next.at("ui.assetbundle"));
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started()) << world.view()->desc->text();
  ExpectLive(world, next);
  EXPECT_EQ(world.Data("Android_files.txt"), ListText(next, 2, "Android"));
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "2");
  EXPECT_TRUE(world.engine->log().Contains("main64 v2"));
  EXPECT_TRUE(world.StagedFiles().empty());
  EXPECT_TRUE(world.PartFiles().empty());
}

TEST_F(UpdateStagingTest, AStartFinishesTheMovesOfAJournalAKillLeftBeforeReadingTheData) {
  world.StartStaticServer();
  world.Publish(PackageTree(), 1);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started());
  world.Stop();
  // As a kill leaves it: the journal written, one of its two files moved.
  const Tree next = Version("v2", 0);
  const std::string manifest = ListText(next, 2, "Android");
  const std::string mainMd5 = engine::Md5Hex(next.at("Lua64/Main.lua"));
  const std::string uiMd5 = engine::Md5Hex(next.at("ui.assetbundle"));
  // Main.lua is written to its live place and has no staged copy, the state after its move; the ui
  // bundle stays staged, the state before its move.
  fs::WriteFile(world.DataPath() + "Lua64/Main.lua", next.at("Lua64/Main.lua"));
  world.dir.Write("device/Android/data/" + world.device().identifier + "/files/.staged/ui.assetbundle@" + uiMd5,
                  next.at("ui.assetbundle"));
  world.dir.Write("device/Android/data/" + world.device().identifier + "/files/.staged/journal",
                  "2|2\nLua64/Main.lua|" + mainMd5 + "\nui.assetbundle|" + uiMd5 + "\n" + manifest);
  world.Publish(next, 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started()) << world.view()->desc->text();
  EXPECT_TRUE(world.engine->log().Contains("finished the update to 2 that a stop interrupted"));
  // The local version already reads 2 when it is compared with the server's, so the moves were
  // finished before that comparison and no second update is needed.
  EXPECT_TRUE(world.engine->log().Contains("CDN版本:2 本地版本:2"));
  EXPECT_TRUE(world.engine->log().Contains("main64 v2"));
  ExpectLive(world, next);
  EXPECT_EQ(world.Data("Android_files.txt"), manifest);
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "2");
  auto retarget = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
  EXPECT_TRUE(retarget.Contains("ui.assetbundle"));
  EXPECT_TRUE(world.StagedFiles().empty());
}

TEST_F(UpdateStagingTest, ARollbackAfterAStoppedUpdateLeavesNothingOfTheStoppedVersion) {
  world.StartStaticServer();
  const Tree a = Version("A");
  const Tree b = Version("B");
  world.Publish(a, 2);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started());
  // Version 3 (B) stops at its last file; version 4 goes back to A's bytes.
  world.Publish(b, 3);
  fs::RemoveAll(world.dir / Versioned("ui.assetbundle", b.at("ui.assetbundle"), 3));
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.ErrorShown());
  ASSERT_FALSE(world.StagedFiles().empty());
  // The live files already hold A's bytes, so the B files left in staging match nothing this
  // version lists and have to be gone at the end.
  world.Publish(a, 4);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.Started());
  ExpectLive(world, a);
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), "4");
  EXPECT_TRUE(world.StagedFiles().empty());
}

TEST_F(UpdateStagingTest, ADownloadCutShortContinuesWithARangeRequestOrStartsOver) {
  std::string big(6 << 20, '\0');
  // Bytes depend on their position, so a tail wrongly taken from the start of the file and joined
  // at offset 3000000 would not compare equal to the original.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  Tree tree = Version("v2");
  tree["big.bin"] = big;
  const std::string path = "/content/v2/big.bin@" + engine::Md5Hex(big);
  struct Case {
    const char* what;
    bool devServer;  // ours answers a Range with 206, Python's with 200
  } cases[] = {{"dev server", true}, {"static server", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.Stop();
    // Each case begins without a data directory, so the part file checked below comes from this
    // case's own cut transfer.
    fs::RemoveAll(world.DataPath());
    world.Publish(tree, 2);
    world.StartDevServer({path + "=truncate:3000000"});
    world.Boot();
    ASSERT_TRUE(world.RunToEnd(60));
    ASSERT_TRUE(world.ErrorShown());
    std::vector<std::string> staged = world.StagedFiles();
    ASSERT_TRUE(Contains(staged, "big.bin@" + engine::Md5Hex(big) + ".part"));
    EXPECT_EQ(std::filesystem::file_size(world.DataPath() + ".staged/big.bin@" + engine::Md5Hex(big) + ".part"),
              3000000u);
    if (c.devServer)
      world.StartDevServer();
    else
      world.StartStaticServer();
    world.Boot();
    ASSERT_TRUE(world.RunToEnd(60));
    ASSERT_TRUE(world.Started()) << world.view()->desc->text();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 6 MiB.
    EXPECT_TRUE(world.Data("big.bin") == big);
    if (c.devServer) {
      // The server logs a request once it has answered it.
      EXPECT_TRUE(EventuallyLogs(*world.server, path + " 206 " + std::to_string(big.size() - 3000000)));
    }
    EXPECT_TRUE(world.StagedFiles().empty());
    EXPECT_TRUE(world.PartFiles().empty());
  }
}

TEST_F(UpdateStagingTest, AStalledTransferFailsWithinTheLimitAndKeepsWhatArrived) {
  // The timeout is static and outlives this test, which is why it is set again at the end. One
  // second against a stall of 60 means that the run can end within 15 seconds only if the limit
  // cuts the transfer off.
  LuaFramework::GameManager::SetStallTimeout(1);
  world.Publish(Version("v2"), 2);
  world.StartDevServer({"/content/v2/ui.assetbundle*=stall:60"});
  world.Boot();
  ASSERT_TRUE(world.RunToEnd(15));
  ASSERT_TRUE(world.ErrorShown());
  std::string text = world.view()->desc->text();
  EXPECT_EQ(text.rfind("更新下载错误:", 0), 0u) << text;
  EXPECT_NE(text.find("too slow"), std::string::npos) << text;
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v1");
  LuaFramework::GameManager::SetStallTimeout(30);
}

// Every file below dir with its bytes.
Tree Snapshot(const std::string& dir) {
  Tree tree;
  // Keys are paths relative to dir, and hidden folders such as .staged are included, so leftovers
  // of an update would show up in a comparison. Nothing may be removing files meanwhile, since
  // each read result is used unchecked.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) tree[e.path().string().substr(dir.size())] = *fs::ReadFile(e.path().string());
  return tree;
}

TEST_F(UpdateStagingTest, ConcurrentDownloadsFetchEveryFileOnceAndEndLikeOneAtATime) {
  const Tree next = Version("v2", 40);
  std::map<std::string, Tree> ends;
  for (const char* width : {"1", "8"}) {
    SCOPED_TRACE(std::string("DownloadConcurrency ") + width);
    world.Stop();
    fs::RemoveAll(world.DataPath());
    world.Publish(next, 2);
    world.StartDevServer();
    world.Boot();
    LuaFramework::BuildSettings::Set(LuaFramework::BuildSettings::kDownloadConcurrency, width);
    ExtractRecorder* progress = world.RecordProgress();
    ASSERT_TRUE(world.RunToEnd(30));
    ASSERT_TRUE(world.Started()) << world.view()->desc->text();
    ExpectLive(world, next);
    ends[width] = Snapshot(world.DataPath());
    // Each changed file was asked for once.
    const std::string last = "ui.assetbundle@" + engine::Md5Hex(next.at("ui.assetbundle"));
    ASSERT_TRUE(EventuallyLogs(*world.server, last));
    for (const auto& [name, content] : next) {
      // Files with the same bytes as in the package are not part of the update, so no request is
      // expected for them.
      if (name.rfind("Lua32/", 0) == 0 || (PackageTree().count(name) && PackageTree().at(name) == content)) continue;
      std::vector<std::string> lines = world.server->Lines();
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) {
                                // The trailing space ends the match at the full path, so a request
                                // for the same name with a suffix is not counted.
                                return l.find("/v2/" + name + "@" + engine::Md5Hex(content) + " ") != std::string::npos;
                              }),
                1)
          << name;
    }
    // The downloads' progress (after the last "0") only rises, to 100.
    std::vector<double> percents;
    for (const std::string& body : progress->bodies) {
      // Each "0" starts a new phase and drops the percentages of the one before. The "0" itself is
      // then added by the next line, which gives the extra 1 in the expected count.
      if (body == "0") percents.clear();
      if (!body.empty() && std::isdigit(static_cast<unsigned char>(body[0]))) percents.push_back(std::stod(body));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.size(), 1 + 42u);  // "0", then one per changed file
    EXPECT_DOUBLE_EQ(percents.back(), 100.0);
  }
  LuaFramework::BuildSettings::Set(LuaFramework::BuildSettings::kDownloadConcurrency, "1");
  // Compares the complete directories, names and bytes, so the width must not change the end
  // result.
  EXPECT_EQ(ends["1"], ends["8"]);
}

// A tmpfs of a few hundred KiB as the device's folder.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& at) : at_(at) {
    fs::CreateDirectories(at);
    // Mounting fails without the privilege for it; mounted_ then stays false, the destructor does
    // nothing and the test can skip itself.
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=512k") == 0;
  }
  ~SmallFileSystem() {
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

TEST_F(UpdateStagingTest, ASmallFileSystemFailsBeforeTheFirstDownloadWithTheReason) {
  // Mounted before the boot, so everything the device writes lands on the 512 KiB file system,
  // which the 2 MiB file below cannot fit.
  SmallFileSystem disk(world.device().root);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  Tree tree = Version("v2");
  tree["big.bin"] = std::string(2 << 20, 'x');
  world.Publish(tree, 2);
  world.StartDevServer();
  world.Boot();
  ASSERT_TRUE(world.RunToEnd());
  ASSERT_TRUE(world.ErrorShown());
  std::string text = world.view()->desc->text();
  EXPECT_EQ(text.rfind("更新下载错误:not enough free space for the update: it needs ", 0), 0u) << text;
  EXPECT_FALSE(Contains(world.server->Lines(), "/content/v2/"));
  EXPECT_EQ(world.Data("ui.assetbundle"), "ui bundle v1");
  // Stops the game while the file system is still mounted; disk is destroyed at the end of this
  // body, before the fixture's world.
  world.Stop();
}

// The child half of the kill loop: one start of the pipeline on the parent's
// device. Skipped unless started by the loop.
TEST(UpdateKillChild, OneStart) {
  const char* dir = std::getenv("UPDATE_CHILD_DIR");
  // The variable is the switch: in an ordinary run of the test binary it is unset and this test
  // skips.
  if (!dir) GTEST_SKIP() << "started by the kill loop only";
  UpdateWorld world;
  world.Adopt(dir, std::getenv("UPDATE_CHILD_PACKAGE"), std::getenv("UPDATE_CHILD_HOST"));
  world.Boot();
  ASSERT_TRUE(world.RunToEnd(30));
  std::printf("child done: %s\n", world.Started() ? "started" : "error");
}

// Starts the child half; returns its pid.
pid_t StartChild(const UpdateWorld& world) {
  // Set in this process because the child receives a copy of its environ. Only the directory is
  // unset afterwards, since that one alone decides whether OneStart runs.
  setenv("UPDATE_CHILD_DIR", world.dir.path().c_str(), 1);
  setenv("UPDATE_CHILD_PACKAGE", const_cast<UpdateWorld&>(world).device().package.c_str(), 1);
  setenv("UPDATE_CHILD_HOST", world.host.c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=UpdateKillChild.OneStart";
  // The filter limits the child to OneStart; without it the child would run the whole suite, this
  // kill loop included.
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("UPDATE_CHILD_DIR");
  return pid;
}

TEST_F(UpdateStagingTest, KillsAtRandomMomentsAlwaysLeaveOneWholeVersion) {
  world.StartStaticServer();
  const Tree a = Version("A", 24);
  const Tree b = Version("B", 24);
  world.Publish(b, 2);
  // The first start copies the package and updates; its time bounds the kill
  // moments.
  auto begin = std::chrono::steady_clock::now();
  pid_t first = StartChild(world);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto span = std::chrono::steady_clock::now() - begin;

  std::mt19937 rng(417);
  // Moments reach to one and a half times the measured run, so some kills hit after the child has
  // finished. A first run of 400 ms gives 0 to 600 ms. The seed is fixed but the bound is
  // measured, so the moments differ between runs.
  std::uniform_int_distribution<int64_t> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(span).count() * 3 / 2);
  int64_t version = 3;
  for (int kill = 0; kill < 50; ++kill, ++version) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Back and forth between two contents, as a rollback does.
    world.Publish(kill % 2 ? a : b, version);
    pid_t child = StartChild(world);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    ::kill(child, SIGKILL);
    // The child has to be reaped before the check, or it could still be changing files while they
    // are read. Until then its pid cannot be reused, so a late kill hits no other process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ExpectOneWholeVersion(world);
    // Stops at the first broken state, so later kills do not bury its report.
    if (HasFatalFailure() || HasFailure()) return;
  }
  // A start without a kill finishes the last version and leaves nothing
  // behind.
  world.Publish(a, version);
  world.Boot();
  ASSERT_TRUE(world.RunToEnd(30));
  ASSERT_TRUE(world.Started()) << world.view()->desc->text();
  ExpectLive(world, a);
  EXPECT_EQ(AppDataUtil::GetString("", "ResVersion"), std::to_string(version));
  EXPECT_TRUE(world.StagedFiles().empty());
  EXPECT_TRUE(world.PartFiles().empty());
}

}  // namespace
