/*
 * Reads archives made by the zip tool and by libarchive's writer, and checks names, sizes, data
 * and failures. Indexed() tells the tests which way an archive is being read: true for the zip
 * tool's password-protected one, false for AES. In both cases the caller loops over Next for
 * entries and over Read for the current entry's data until it returns 0. The last test opens bad
 * files repeatedly and watches the process for leaked descriptors and memory.
 */
#include "engine/archive/ZipReader.h"

#include "engine/core/FileUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <malloc.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

using testing_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

// The parentheses run the command in a subshell, so the redirection covers all parts of a chain or
// pipe. Zero means success, and for a pipe that is the status of its last command.
int Shell(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

// The iterator's own descriptor is counted as well. It adds the same amount to every call, so
// comparing two results is still exact.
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
  // Writing through a pipe keeps zip from seeking back to fill in the local headers, so the sizes
  // are stored after the data and in the central directory. The reader must still report 5 and
  // 100000.
  ASSERT_EQ(Shell("cd '" + dir / "src" + "' && zip -q -r -P pw - a.txt sub | cat > '" + archive + "'"), 0);
  engine::ZipReader reader(archive, "pw");
  ASSERT_TRUE(reader.Indexed());
  std::map<std::string, std::string> read;
  std::map<std::string, int64_t> sizes;
  engine::ZipEntry entry;
  while (reader.Next(&entry)) {
    // Recursing into sub also stores an entry for the folder itself, which has no data to compare.
    if (entry.type != engine::ZipEntry::Type::File) continue;
    std::string data;
    // Smaller than b.txt, so that entry needs at least 100 reads and must continue where the last
    // one stopped.
    char buffer[1000];
    while (size_t n = reader.Read(buffer, sizeof buffer)) data.append(buffer, n);
    read[entry.name] = data;
    sizes[entry.name] = entry.size;
    EXPECT_GT(entry.compressedSize, 0);
  }
  EXPECT_EQ(read, (std::map<std::string, std::string>{{"a.txt", "alpha"}, {"sub/b.txt", std::string(100000, 'b')}}));
  EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{"a.txt", 5}, {"sub/b.txt", 100000}}));
}

// AES entries are left to libarchive: written here with libarchive's own
// writer, since neither Info-ZIP nor Python writes them.
TEST_F(ZipReaderTest, EntriesItDoesNotDecodeItselfAreReadThroughTheLibrary) {
  const std::map<std::string, std::string> files{{"a.txt", "alpha"}, {"b/c.bin", std::string(70000, 'c')}};
  std::string path = dir / "aes.zip";
  archive* w = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(w), ARCHIVE_OK);
  ASSERT_EQ(archive_write_set_options(w, "zip:encryption=aes256"), ARCHIVE_OK);
  ASSERT_EQ(archive_write_set_passphrase(w, "pw"), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(w, path.c_str()), ARCHIVE_OK);
  for (const auto& [name, content] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size belongs to the header, so it is set before the header is written.
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    ASSERT_EQ(archive_write_header(w, e), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(w, content.data(), content.size()), static_cast<la_ssize_t>(content.size()));
    archive_entry_free(e);
  }
  // Closing writes the central directory, so it has to come before the reader opens the file.
  archive_write_close(w);
  archive_write_free(w);

  engine::ZipReader reader(path, "pw");
  EXPECT_FALSE(reader.Indexed());
  std::map<std::string, std::string> read;
  engine::ZipEntry entry;
  while (reader.Next(&entry)) {
    std::string data;
    char buffer[4096];
    while (size_t n = reader.Read(buffer, sizeof buffer)) data.append(buffer, n);
    read[entry.name] = data;
    EXPECT_GT(entry.compressedSize, 0) << entry.name;
  }
  EXPECT_EQ(read, files);

  // Opening and listing work with a wrong password, because names are not encrypted. The error
  // comes with the first Read.
  engine::ZipReader wrong(path, "wrong");
  ASSERT_TRUE(wrong.Next(&entry));
  char buffer[64];
  EXPECT_THROW(wrong.Read(buffer, sizeof buffer), std::runtime_error);
}

// Each failed open used to keep the library's archive state (about 11 KB).
TEST_F(ZipReaderTest, AnArchiveThatCannotBeOpenedLeavesNothingBehind) {
  dir.Write("src/a.txt", std::string(5000, 'a'));
  ASSERT_EQ(Shell("cd '" + dir / "src" + "' && zip -q '" + dir / "good.zip" + "' a.txt"), 0);
  std::string good = *engine::fs::ReadFile(dir / "good.zip");
  std::string damagedDirectory = good;
  // "PK\x01\x02" starts a central directory record. Turning its K into X breaks the listing of
  // a.txt, while the end record that points to it stays intact.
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
    // One open before measuring lets one-time allocations happen, so they are not counted as
    // growth.
    open();
    size_t fds = OpenDescriptors();
    size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 300; ++i) open();
    EXPECT_EQ(OpenDescriptors(), fds);
    // Heap use may drift a little, so 256 KB is allowed. Over 300 opens that is about 870 bytes
    // each, far below the 11 KB of a kept archive state.
    EXPECT_LT(mallinfo2().uordblks, heap + 256 * 1024);
  }
}

}  // namespace
