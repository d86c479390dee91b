#include "engine/archive/ZipReader.h"

#include "engine/core/FileUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

using testing_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

int Shell(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : stdfs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class ZipReaderTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(ZipReaderTest, ReadsEntriesOneAfterAnotherWithTheirSizesAndData) {
  dir.Write("src/a.txt", "alpha");
  dir.Write("src/sub/b.txt", std::string(100000, 'b'));
  std::string archive = dir / "a.zip";
  ASSERT_EQ(Shell("cd '" + dir / "src" + "' && zip -q -r -P pw - a.txt sub | cat > '" + archive + "'"), 0);
  engine::ZipReader reader(archive, "pw");
  ASSERT_TRUE(reader.Indexed());
  std::map<std::string, std::string> read;
  std::map<std::string, int64_t> sizes;
  engine::ZipEntry entry;
  while (reader.Next(&entry)) {
    if (entry.type != engine::ZipEntry::Type::File) continue;
    std::string data;
    char buffer[1000];
    while (size_t n = reader.Read(buffer, sizeof buffer)) data.append(buffer, n);
    read[entry.name] = data;
    sizes[entry.name] = entry.size;
    EXPECT_GT(entry.compressedSize, 0);
  }
  EXPECT_EQ(read, (std::map<std::string, std::string>{{"a.txt", "alpha"}, {"sub/b.txt", std::string(100000, 'b')}}));
  EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{"a.txt", 5}, {"sub/b.txt", 100000}}));
}

// Each failed open used to keep the library's archive state (about 11 KB).
TEST_F(ZipReaderTest, AnArchiveThatCannotBeOpenedLeavesNothingBehind) {
  dir.Write("src/a.txt", std::string(5000, 'a'));
  ASSERT_EQ(Shell("cd '" + dir / "src" + "' && zip -q '" + dir / "good.zip" + "' a.txt"), 0);
  std::string good = *engine::fs::ReadFile(dir / "good.zip");
  std::string damagedDirectory = good;
  damagedDirectory[damagedDirectory.rfind("PK\x01\x02") + 1] = 'X';
  const std::pair<const char*, std::string> cases[] = {
      {"not a zip", std::string(3000, 'x')},
      {"empty file", ""},
      {"damaged directory", damagedDirectory},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir / "bad.zip";
    engine::fs::WriteFile(path, bytes);
    auto open = [&] {
      try {
        engine::ZipReader reader(path, "");
        ADD_FAILURE() << "opened";
      } catch (const std::runtime_error&) {
      }
    };
    open();
    size_t fds = OpenDescriptors();
    size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 300; ++i) open();
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_LT(mallinfo2().uordblks, heap + 256 * 1024);
  }
}

}  // namespace
