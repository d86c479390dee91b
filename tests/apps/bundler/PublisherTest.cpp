// bundler publish: the content server folder of a tree.

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using testing_support::TempDir;
namespace fs = engine::fs;

namespace {

// The arguments reach the shell unquoted, so a path with a space in it would split in two. Yields
// the exit code of the run, or -1 when the shell itself did not end normally, a value no
// expectation here accepts.
int Bundler(const std::string& args) {
  std::string cmd = std::string(TEST_BINARY_DIR) + "/apps/bundler/bundler " + args + " 2>/dev/null";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PublisherTest, TheListAndEveryVersionedFileAreLaidOutTheSameWayTwice) {
  TempDir dir;
  dir.Write("tree/Lua64/Main.lua", "print(1)");
  dir.Write("tree/ui.assetbundle", "bundle");
  ASSERT_EQ(Bundler("publish " + dir / "tree" + " 7 " + dir / "out"), 0);
  // The head line is total size, version and platform: 8 bytes of "print(1)" plus 6 of "bundle"
  // give 14. Each file follows as path, MD5 and size, with no newline after the last.
  EXPECT_EQ(fs::ReadFile(dir / "out/Android_files.txt").value_or(""),
            "14|7|Android\nLua64/Main.lua|" + engine::Md5Hex("print(1)") + "|8\nui.assetbundle|" +
                engine::Md5Hex("bundle") + "|6");
  EXPECT_EQ(fs::ReadFile(dir / ("out/v7/Lua64/Main.lua@" + engine::Md5Hex("print(1)"))).value_or(""), "print(1)");
  // The iOS publish goes first into the same folder, so the Android list that follows must come
  // out unchanged beside it, even at an equal version number.
  ASSERT_EQ(Bundler("publish " + dir / "tree" + " 7 " + dir / "again iOS"), 0);
  ASSERT_EQ(Bundler("publish " + dir / "tree" + " 7 " + dir / "again"), 0);
  EXPECT_EQ(fs::ReadFile(dir / "again/Android_files.txt"), fs::ReadFile(dir / "out/Android_files.txt"));
}

TEST(PublisherTest, ALinkLeadingOutOfTheTreeIsRefusedAndNothingIsWritten) {
  TempDir dir;
  dir.Write("tree/a.txt", "a");
  dir.Write("secret.txt", "secret");
  std::filesystem::create_symlink(dir / "secret.txt", dir / "tree/leak.txt");
  EXPECT_EQ(Bundler("publish " + dir / "tree" + " 1 " + dir / "out"), 1);
  // Even the output folder must be absent: the refusal has to come before the first directory is
  // created.
  EXPECT_FALSE(fs::Exists(dir / "out"));
}

TEST(PublisherTest, ANonNumericVersionIsRefused) {
  TempDir dir;
  dir.Write("tree/a.txt", "a");
  EXPECT_EQ(Bundler("publish " + dir / "tree" + " one " + dir / "out"), 1);
}

TEST(PublisherTest, AVersionNotNewerThanTheFoldersIsRefusedUnlessForced) {
  TempDir dir;
  dir.Write("tree/a.txt", "a");
  ASSERT_EQ(Bundler("publish " + dir / "tree" + " 5 " + dir / "out"), 0);
  dir.Write("tree/a.txt", "b");
  for (const char* older : {" 5 ", " 4 "}) {
    SCOPED_TRACE(older);
    EXPECT_EQ(Bundler("publish " + dir / "tree" + older + dir / "out"), 1);
    // Nine characters cover the size, the version and the start of the platform, and stop short of
    // the hash.
    EXPECT_EQ(fs::ReadFile(dir / "out/Android_files.txt").value_or("").substr(0, 9), "1|5|Andro");
    EXPECT_FALSE(fs::Exists(dir / "out/v4"));
  }
  EXPECT_EQ(Bundler("publish " + dir / "tree" + " 5 " + dir / "out iOS"), 0) << "another platform's list is its own";
  EXPECT_EQ(Bundler("publish --force " + dir / "tree" + " 4 " + dir / "out"), 0);
  EXPECT_EQ(fs::ReadFile(dir / "out/Android_files.txt").value_or("").substr(0, 9), "1|4|Andro");
  // The forced publish left the list at 4, so 6 counts as newer and needs no force.
  EXPECT_EQ(Bundler("publish " + dir / "tree" + " 6 " + dir / "out"), 0);
}

}  // namespace
