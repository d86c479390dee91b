// Atomic writes when the writer is killed midway.

#include "engine/core/FileUtil.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using testing_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

// Bare names in a set, so comparisons don't depend on the order in which the directory is read.
std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(FileUtilTest, SavesKilledMidwayLeaveAtMostOneTemporaryFileWhichTheNextSaveReplaces) {
  TempDir dir;
  std::string target = dir / "store";
  // 4 MiB keeps each write going long enough that a kill is likely to land inside one.
  std::string big(4 << 20, 'x');
  for (int kill = 0; kill < 12; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it can't run on into the parent's checks; only the
      // signal ends it.
      for (;;) fs::WriteFileAtomic(target, big);
    }
    // The delay grows from 15 to 48 ms over the twelve rounds, so the kills hit different points
    // of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + kill * 3));
    ::kill(child, SIGKILL);
    // Waiting for the child's end makes sure that nothing is still writing when the names are
    // counted.
    waitpid(child, nullptr, 0);
    // The target and one temporary at most, however many children have been killed so far.
    EXPECT_LE(NamesIn(dir.path()).size(), 2u);
  }
  ASSERT_TRUE(fs::WriteFileAtomic(target, "final"));
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"store"});
  EXPECT_EQ(fs::ReadFile(target), "final");
}

TEST(FileUtilTest, TheFirstSaveOfATargetRemovesTheNumberedTemporariesOfEarlierBuilds) {
  TempDir dir;
  // Suffixes of one to six digits count as leftovers; seven digits, a letter or no digits at all
  // don't.
  for (const char* name : {"store.tmp1", "store.tmp004217", "store.tmp999999"}) dir.Write(name, "old");
  // Not leftovers of this target: kept.
  for (const char* name : {"store.tmp1234567", "store.tmpx", "other.tmp12", "store.tmp"}) dir.Write(name, "keep");
  ASSERT_TRUE(fs::WriteFileAtomic(dir / "store", "new"));
  EXPECT_EQ(NamesIn(dir.path()),
            (std::set<std::string>{"store", "store.tmp1234567", "store.tmpx", "other.tmp12", "store.tmp"}));
}

TEST(FileUtilTest, ConcurrentSavesOfOneTargetLeaveOneOfTheWholeContents) {
  TempDir dir;
  std::string target = dir / "shared";
  std::vector<std::thread> writers;
  for (char c : std::string("abcd")) {
    // The letter is captured by value because the loop variable changes while the threads run. The
    // target can be a reference since all threads are joined before it goes.
    writers.emplace_back([&, c] {
      for (int i = 0; i < 50; ++i) EXPECT_TRUE(fs::WriteFileAtomic(target, std::string(10000, c)));
    });
  }
  for (auto& t : writers) t.join();
  std::string content = fs::ReadFile(target).value_or("");
  ASSERT_EQ(content.size(), 10000u);
  // The right size alone could hide a mix of two writers, so every character must match the first.
  EXPECT_EQ(content, std::string(10000, content[0]));
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"shared"});
}

}  // namespace
