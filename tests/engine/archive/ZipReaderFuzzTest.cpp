// A seeded mutation run over the zip reader: damaged archives must fail with
// an exception or read within bounds, never crash, hang or write outside the
// output directory.

#include "engine/archive/ZipReader.h"
#include "engine/core/FileUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using testing_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

int Shell(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

std::vector<std::string> Seeds(const TempDir& dir) {
  dir.Write("src/a.txt", "alpha alpha alpha alpha");
  dir.Write("src/sub/b.txt", std::string(3000, 'b') + "tail");
  dir.Write("src/empty", "");
  const std::string src = "cd '" + dir / "src" + "' && ";
  const char* commands[] = {
      "zip -q -r '../deflated.zip' .",
      "zip -q -0 -r '../stored.zip' .",
      "zip -q -r -P pw - . | cat > '../streamed.zip'",
      "zip -q -0 -r -P pw - . | cat > '../streamed-stored.zip'",
  };
  for (const char* c : commands) EXPECT_EQ(Shell(src + c), 0) << c;
  std::vector<std::string> seeds;
  for (const char* name : {"deflated.zip", "stored.zip", "streamed.zip", "streamed-stored.zip"}) {
    seeds.push_back(engine::fs::ReadFile(dir / name).value_or(""));
  }
  return seeds;
}

// Values that break sizes, counts and offsets.
const uint32_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe};

std::string Mutate(std::string s, std::mt19937& rng) {
  int edits = 1 + static_cast<int>(rng() % 3);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    size_t at = rng() % s.size();
    switch (rng() % 4) {
      case 0: s[at] = static_cast<char>(s[at] ^ static_cast<char>(1u << (rng() % 8))); break;
      case 1: s[at] = static_cast<char>(rng()); break;
      case 2: {
        uint32_t v = kInteresting[rng() % std::size(kInteresting)];
        for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        break;
      }
      default: s.resize(at); break;
    }
  }
  return s;
}

// Reads every entry; the bytes handed out never pass what an entry declares.
void ReadAll(const std::string& path) {
  engine::ZipReader reader(path, "pw");
  engine::ZipEntry entry;
  std::vector<char> buffer(4096);
  while (reader.Next(&entry)) {
    int64_t total = 0;
    while (size_t n = reader.Read(buffer.data(), buffer.size())) {
      total += static_cast<int64_t>(n);
      if (reader.Indexed()) {
        ASSERT_LE(total, entry.size) << entry.name;
      }
      ASSERT_LT(total, int64_t{64} << 20) << entry.name;
    }
  }
}

TEST(ZipReaderFuzzTest, DamagedArchivesFailCleanly) {
  TempDir dir;
  std::vector<std::string> seeds = Seeds(dir);
  std::mt19937 rng(417);
  std::string path = dir / "case.zip";
  int failed = 0, read = 0;
  for (int i = 0; i < 6000; ++i) {
    std::string bytes = Mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng);
    // A new file each time: truncating a written one makes the file system
    // flush it first.
    stdfs::remove(path);
    ASSERT_TRUE(engine::fs::WriteFile(path, bytes));
    try {
      ReadAll(path);
      ++read;
    } catch (const std::exception&) {
      ++failed;
    }
    if (HasFatalFailure()) {
      engine::fs::WriteFile(dir.path() + "/../zip-fuzz-failure.zip", bytes);
      FAIL() << "case " << i << " kept beside the temporary folder";
    }
  }
  // Both outcomes occur, or the mutations never reach the reader's checks.
  EXPECT_GT(failed, 0);
  EXPECT_GT(read, 0);
}

}  // namespace
