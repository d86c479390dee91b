/*
 * Checks ZipUtility against independent tools: archives made by Info-ZIP's zip or Python's zipfile
 * are unpacked with Unzip, and archives made by Zip are listed and unpacked with Info-ZIP's unzip.
 * File trees are held as maps from relative path to content, so a whole directory is written, read
 * back and compared in one step. A Recorder passed as observer turns the callbacks into text
 * lines, which pins down their order, their results and where a failure stops them. The tests need
 * a POSIX shell with zip, unzip and python3, and work in a temporary directory.
 */
#include "game/data/ZipUtility.h"

#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

using testing_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;  // relative path -> content

// Records every observer call as one line.
class Recorder : public IZipCallback, public IUnzipCallback {
 public:
  // The answer given to every pre call. A test replaces it to refuse entries.
  std::function<bool(const engine::ZipEntry&)> accept = [](const engine::ZipEntry&) { return true; };
  // Runs inside OnZipBefore, when the file list is already fixed but no entry has been packed, so
  // a test can change the source tree at that point.
  std::function<void()> onBefore;
  std::vector<std::string> calls;
  // The entries as passed to the post calls, failed and refused ones included, for checks on size
  // and time that the text lines do not carry.
  std::vector<engine::ZipEntry> posted;
  // Every call came from the thread that made the recorder.
  bool onOneThread = true;

  void OnZipBefore(const std::vector<std::string>& files) override {
    // The number after "before" is a count of files when zipping, but the byte size of the archive
    // when unzipping.
    calls.push_back("before " + std::to_string(files.size()));
    if (onBefore) onBefore();
  }
  bool OnPreZipEntry(const engine::ZipEntry& e) override { return Pre(e); }
  void OnPostZipEntry(const engine::ZipEntry& e, bool result) override { Post(e, result); }
  void OnZipAfter() override { calls.push_back("after"); }
  void OnUnzipBefore(int64_t size) override {
    Here();
    calls.push_back("before " + std::to_string(size));
  }
  bool OnPreUnzipEntry(const engine::ZipEntry& e) override { return Pre(e); }
  void OnPostUnzipEntry(const engine::ZipEntry& e, bool result) override { Post(e, result); }
  void OnUnzipAfter() override {
    Here();
    calls.push_back("after");
  }

 private:
  // Once false it stays false, so a single call from another thread is still visible at the end.
  void Here() { onOneThread = onOneThread && std::this_thread::get_id() == thread_; }
  bool Pre(const engine::ZipEntry& e) {
    Here();
    calls.push_back("pre " + e.name);
    return accept(e);
  }
  void Post(const engine::ZipEntry& e, bool result) {
    Here();
    calls.push_back("post " + e.name + (result ? " true" : " false"));
    posted.push_back(e);
  }
  // Set when the recorder is constructed, so a recorder has to be made on the thread that will
  // call Zip or Unzip.
  std::thread::id thread_ = std::this_thread::get_id();
};

// Inside single quotes the shell takes spaces and special characters literally. The text must not
// contain a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The parentheses make the redirection cover a whole chain such as "cd x && zip y". The result is
// the raw status of std::system, so callers only compare it with 0.
int Shell(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

std::string Output(const std::string& command) { return testing_support::RunCommand(command).output; }

// A final newline adds no empty last line, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Parent directories are created on the way, so a tree needs no entries for them. A failed write
// ends this helper and marks the test as failed, but the test itself goes on.
void WriteTree(const std::string& dir, const Tree& tree) {
  for (const auto& [name, content] : tree) {
    engine::fs::CreateDirectories(engine::fs::DirectoryOf(dir + "/" + name));
    ASSERT_TRUE(engine::fs::WriteFile(dir + "/" + name, content));
  }
}

// Every regular file below dir with its content.
Tree ReadTree(const std::string& dir) {
  Tree tree;
  // An output directory that was never created counts as an empty tree; the iterator below would
  // throw on it.
  if (!stdfs::exists(dir)) return tree;
  for (const auto& e : stdfs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) {
      // Relative paths with forward slashes match the keys that tests use in their trees, whatever
      // slash dir ends with.
      tree[e.path().lexically_relative(dir).generic_string()] = engine::fs::ReadFile(e.path().string()).value_or("");
    }
  }
  return tree;
}

// The same seed gives the same bytes on every run, so an expected tree can be built again instead
// of stored. Such bytes hardly compress, which keeps the packed size close to n.
std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Mixes the cases that tend to differ in a packer: an empty file, tiny files, deep directories,
// long repetitive text, a large file that starts incompressible and ends compressible, and random
// data of exactly 4096 bytes.
Tree SampleTree() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of the map data\n";
  return {
      {"a.txt", "alpha"},
      {"empty.bin", ""},
      {"lua/main.lua", "print('hi')\n"},
      {"lua/deep/er/x.lua", text},
      {"bundles/big.ab", Random(300000, 7) + text},
      {"bundles/exact4096.ab", Random(4096, 8)},
  };
}

class ZipUtilityTest : public ::testing::Test {
 protected:
  // A new directory for each test, since gtest builds a new fixture every time. Joining with a
  // slash gives a path that is used as a string.
  TempDir dir;
};

// Runs each interoperability test once without a password and once with one.
class ZipInteropTest : public ZipUtilityTest, public ::testing::WithParamInterface<std::string> {};

// The second password contains a space, so it also tests the quoting. The suffixes are spelled out
// because gtest names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Passwords, ZipInteropTest, ::testing::Values("", "s3cret pass"),
                         [](const auto& info) { return info.param.empty() ? "Plain" : "Password"; });

TEST_P(ZipInteropTest, UnzipReadsWhatInfoZipZipWrote) {
  Tree tree = SampleTree();
  WriteTree(dir / "src", tree);
  std::string password = GetParam();
  std::string archive = dir / "info.zip";
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -r " +
                  (password.empty() ? "" : "-P " + Quote(password) + " ") + Quote(archive) + " ."),
            0);
  Recorder rec;
  ZipUtility::Unzip(archive, dir / "out", password, &rec);
  EXPECT_EQ(ReadTree(dir / "out"), tree);

  // One pre/post pair per file entry in archive order, directory entries unseen.
  std::vector<std::string> expected{"before " + std::to_string(stdfs::file_size(archive))};
  for (const std::string& name : Lines(Output("unzip -Z1 " + Quote(archive)))) {
    // The observer sees names without a leading "./", so it is removed from the listing in case
    // zip stored it.
    std::string bare = name.starts_with("./") ? name.substr(2) : name;
    if (name.ends_with("/")) continue;
    expected.push_back("pre " + bare);
    expected.push_back("post " + bare + " true");
  }
  expected.push_back("after");
  EXPECT_EQ(rec.calls, expected);
  for (const auto& e : rec.posted) {
    SCOPED_TRACE(e.name);
    // The size must be the unpacked length already known to the post call. The packed size is only
    // checked for not being negative, as it depends on the writer.
    EXPECT_EQ(e.size, static_cast<int64_t>(tree[e.name].size()));
    EXPECT_GE(e.compressedSize, 0);
  }
}

TEST_P(ZipInteropTest, InfoZipUnzipReadsWhatZipWroteAtEveryLevel) {
  Tree tree = SampleTree();
  WriteTree(dir / "src", tree);
  std::string password = GetParam();
  // Level 0 stores without compression, and 1, 6 and 9 cover fastest, usual and strongest deflate.
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::string archive = dir / ("ours" + std::to_string(level) + ".zip");
    ZipUtility::Zip(dir / "src", archive, "*", level, password, nullptr);
    std::string pw = password.empty() ? "" : "-P " + Quote(password) + " ";
    EXPECT_EQ(Shell("unzip -tq " + pw + Quote(archive)), 0);
    std::string out = dir / ("out" + std::to_string(level));
    ASSERT_EQ(Shell("unzip -q " + pw + Quote(archive) + " -d " + Quote(out)), 0);
    EXPECT_EQ(ReadTree(out), tree);
    std::vector<std::string> names = Lines(Output("unzip -Z1 " + Quote(archive)));
    std::vector<std::string> expected;
    // A Tree iterates in sorted order, so comparing with the listing also requires Zip to write
    // its entries sorted by path.
    for (const auto& [name, content] : tree) expected.push_back(name);
    EXPECT_EQ(names, expected);
    if (!password.empty()) {
      // Without the password nothing comes out.
      EXPECT_NE(Shell("unzip -q -P wrong " + Quote(archive) + " -d " + Quote(out + "-wrong")), 0);
      // Accepts either outcome of a wrong password in the reference tool, no file or a file with
      // other content, as long as the plain text does not appear.
      EXPECT_TRUE(ReadTree(out + "-wrong").count("a.txt") == 0 || ReadTree(out + "-wrong")["a.txt"] != "alpha");
    }
  }
}

TEST_F(ZipUtilityTest, AMissingOrWrongPasswordFailsTheEntryAndStopsTheExtraction) {
  WriteTree(dir / "src", {{"one.txt", "first"}});
  std::string archive = dir / "locked.zip";
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -P right " + Quote(archive) + " one.txt"), 0);
  for (const char* password : {"", "wrong"}) {
    SCOPED_TRACE(std::string("password '") + password + "'");
    Recorder rec;
    // A password failure is reported twice: to the observer as a failed post, then to the caller
    // as an exception. Because of the exception there is no closing "after".
    EXPECT_THROW(ZipUtility::Unzip(archive, dir / "out", password, &rec), std::runtime_error);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"before " + std::to_string(stdfs::file_size(archive)), "pre one.txt",
                                                   "post one.txt false"}));
    EXPECT_FALSE(engine::fs::Exists(dir / "out/one.txt"));
  }
}

// Covers names that climb out with "..", absolute names and symbolic links. "sub/./../inside.txt"
// also contains ".." but resolves to "inside.txt" within the output directory, so it must be
// written: the decision rests on where the path ends up, not on how it looks.
TEST_F(ZipUtilityTest, EntriesThatWouldLandOutsideTheOutputDirectoryAreNotWritten) {
  std::string archive = dir / "slip.zip";
  std::string script =
      "import zipfile, sys\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.writestr('ok.txt', 'fine')\n"
      "    z.writestr('../evil.txt', 'evil')\n"
      "    z.writestr('sub/../../evil2.txt', 'evil')\n"
      "    z.writestr('/tmp/evil-absolute.txt', 'evil')\n"
      "    z.writestr('sub/./../inside.txt', 'inside')\n"
      "    link = zipfile.ZipInfo('link')\n"
      "    link.create_system = 3\n"
      "    link.external_attr = 0o120777 << 16\n"
      "    z.writestr(link, '../../etc')\n";
  engine::fs::WriteFile(dir / "make.py", script);
  ASSERT_EQ(Shell("python3 " + Quote(dir / "make.py") + " " + Quote(archive)), 0);
  // Info-ZIP's own symbolic link entry, stored with -y.
  std::string linked = dir / "linked.zip";
  stdfs::create_directories(dir / "linksrc");
  stdfs::create_symlink("/etc", dir / "linksrc/etc-link");
  ASSERT_EQ(Shell("cd " + Quote(dir / "linksrc") + " && zip -q -y " + Quote(linked) + " etc-link"), 0);

  Recorder rec;
  // Extracting one level below "out" makes an escape visible: "../evil.txt" would land in "out",
  // which the tree comparison covers.
  ZipUtility::Unzip(archive, dir / "out/inner", "", &rec);
  ZipUtility::Unzip(linked, dir / "out/inner", "", &rec);
  EXPECT_EQ(ReadTree(dir / "out"), (Tree{{"inner/ok.txt", "fine"}, {"inner/inside.txt", "inside"}}));
  EXPECT_FALSE(engine::fs::Exists("/tmp/evil-absolute.txt"));
  EXPECT_FALSE(stdfs::is_symlink(dir / "out/inner/link"));
  EXPECT_FALSE(stdfs::is_symlink(dir / "out/inner/etc-link"));
  std::set<std::string> refused;
  for (const std::string& call : rec.calls) {
    // Cuts "post " (5 characters) from the front and " false" (6) from the end. "post link false"
    // has 15 characters, so 15 - 11 leaves the 4 of "link".
    if (call.ends_with(" false")) refused.insert(call.substr(5, call.size() - 11));
  }
  EXPECT_EQ(refused, (std::set<std::string>{"../evil.txt", "sub/../../evil2.txt", "/tmp/evil-absolute.txt", "link",
                                            "etc-link"}));
  // A refused entry does not stop the extraction the way a damaged one does: the rest is still
  // processed and the call ends normally.
  EXPECT_EQ(rec.calls.back(), "after");
}

TEST_F(ZipUtilityTest, AnOutputPathWithOrWithoutTrailingSlashWritesTheSamePaths) {
  WriteTree(dir / "src", {{"x/y.txt", "y"}, {"z.txt", "z"}});
  // An empty pattern takes every file, the same as "*".
  ZipUtility::Zip(dir / "src", dir / "a.zip", "", 6, "", nullptr);
  ZipUtility::Unzip(dir / "a.zip", dir / "plain", "", nullptr);
  ZipUtility::Unzip(dir / "a.zip", dir / "slash/", "", nullptr);
  EXPECT_EQ(ReadTree(dir / "plain"), ReadTree(dir / "slash"));
  EXPECT_EQ(ReadTree(dir / "plain"), (Tree{{"x/y.txt", "y"}, {"z.txt", "z"}}));
}

// Directory entries are not announced to the observer, so an archive made only of them shows no
// pre or post call.
TEST_F(ZipUtilityTest, AnArchiveOfOnlyDirectoriesReportsOnlyBeforeAndAfter) {
  stdfs::create_directories(dir / "src/a/b");
  stdfs::create_directories(dir / "src/c");
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -r " + Quote(dir / "dirs.zip") + " a c"), 0);
  Recorder rec;
  ZipUtility::Unzip(dir / "dirs.zip", dir / "out", "", &rec);
  EXPECT_EQ(rec.calls,
            (std::vector<std::string>{"before " + std::to_string(stdfs::file_size(dir / "dirs.zip")), "after"}));
  EXPECT_TRUE(ReadTree(dir / "out").empty());
}

// A refusal still gets its post call, with false, and extraction goes on to the next entry.
TEST_F(ZipUtilityTest, AnObserverThatRefusesEveryEntryGetsOneFailedPostPerFile) {
  WriteTree(dir / "src", {{"a", "1"}, {"d/b", "2"}, {"d/e/c", "3"}});
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -r " + Quote(dir / "a.zip") + " a d"), 0);
  Recorder rec;
  rec.accept = [](const engine::ZipEntry&) { return false; };
  ZipUtility::Unzip(dir / "a.zip", dir / "out", "", &rec);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"before " + std::to_string(stdfs::file_size(dir / "a.zip")), "pre a",
                                                 "post a false", "pre d/b", "post d/b false", "pre d/e/c",
                                                 "post d/e/c false", "after"}));
  // Directories are made only for files that are written, so with everything refused not even the
  // output directory appears.
  EXPECT_FALSE(engine::fs::Exists(dir / "out"));
}

TEST_F(ZipUtilityTest, ACorruptEntryLeavesTheFileItWouldReplaceAndNoTemporaryFile) {
  WriteTree(dir / "src", {{"1.txt", "first file"}, {"2.txt", "SECOND-FILE-CONTENT"}});
  WriteTree(dir / "out", {{"2.txt", "the second file as it was"}});
  std::string archive = dir / "a.zip";
  // Stored without compression, so the text can be found and altered directly in the archive
  // bytes.
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -0 " + Quote(archive) + " 1.txt 2.txt"), 0);
  std::string bytes = *engine::fs::ReadFile(archive);
  // Offset 7 is the "F" of "FILE". One byte changes and no length does, so only the checksum can
  // reveal the damage.
  bytes[bytes.find("SECOND-FILE-CONTENT") + 7] = 'X';
  engine::fs::WriteFile(archive, bytes);
  EXPECT_THROW(ZipUtility::Unzip(archive, dir / "out", "", nullptr), std::runtime_error);
  // The tree lists every regular file, so a temporary file left in the output directory would show
  // up as an extra entry.
  EXPECT_EQ(ReadTree(dir / "out"), (Tree{{"1.txt", "first file"}, {"2.txt", "the second file as it was"}}));
}

TEST_F(ZipUtilityTest, ExtractingOverALongerFileLeavesExactlyTheEntryBytes) {
  WriteTree(dir / "src", {{"f.txt", "short"}});
  WriteTree(dir / "out", {{"f.txt", std::string(10000, 'L')}});
  ZipUtility::Zip(dir / "src/f.txt", dir / "a.zip", "", 6, "", nullptr);
  ZipUtility::Unzip(dir / "a.zip", dir / "out", "", nullptr);
  // The old file is 10000 bytes long; writing over it without cutting it would leave 9995 of them
  // behind "short".
  EXPECT_EQ(engine::fs::ReadFile(dir / "out/f.txt"), "short");
}

TEST_F(ZipUtilityTest, ZipOfOneFileNamesItsOnlyEntryByTheFileName) {
  WriteTree(dir / "src", {{"deep/path/only.txt", "one"}});
  Recorder rec;
  // For a single input file the pattern is not applied, as "*.none" would exclude it, and the
  // observer gets only the pre and post calls, without "before" and "after".
  ZipUtility::Zip(dir / "src/deep/path/only.txt", dir / "one.zip", "*.none", 6, "", &rec);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"pre only.txt", "post only.txt true"}));
  EXPECT_EQ(Lines(Output("unzip -Z1 " + Quote(dir / "one.zip"))), std::vector<std::string>{"only.txt"});
  // The entry carries the time of packing, not the file's.
  stdfs::last_write_time(dir / "src/deep/path/only.txt", stdfs::file_time_type{});
  ZipUtility::Zip(dir / "src/deep/path/only.txt", dir / "one.zip", "", 6, "", &rec);
  // The margin of 5 seconds allows for the running time of the test and for the two-second steps
  // of zip timestamps.
  EXPECT_LE(std::llabs(static_cast<long long>(rec.posted.back().time - std::time(nullptr))), 5);
  ZipUtility::Unzip(dir / "one.zip", dir / "out", "", &rec);
  // Here the time has been through the archive and back, which also catches a shift by the local
  // time zone.
  EXPECT_LE(std::llabs(static_cast<long long>(rec.posted.back().time - std::time(nullptr))), 5);
}

// The pattern is matched against the file name alone, not the relative path: "a*" picks
// "sub/a3.bin". A "?" stands for exactly one character, so "a?.bin" takes "a1.bin" but not
// "a22.bin".
TEST_F(ZipUtilityTest, ZipOfADirectoryNamesEntriesRelativeToItWithOrWithoutTrailingSlash) {
  WriteTree(dir / "src",
            {{"a1.bin", "1"}, {"a22.bin", "2"}, {"notes.txt", "n"}, {"sub/b.txt", "b"}, {"sub/a3.bin", "3"}});
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"*", {"a1.bin", "a22.bin", "notes.txt", "sub/a3.bin", "sub/b.txt"}},
      {"", {"a1.bin", "a22.bin", "notes.txt", "sub/a3.bin", "sub/b.txt"}},
      {"*.txt", {"notes.txt", "sub/b.txt"}},
      {"a?.bin", {"a1.bin", "sub/a3.bin"}},
      {"a*", {"a1.bin", "a22.bin", "sub/a3.bin"}},
      {"*.lua", {}},
  };
  for (const Case& c : cases) {
    for (const std::string& input : {dir / "src", dir / "src/"}) {
      SCOPED_TRACE("pattern '" + c.pattern + "' input " + input);
      Recorder rec;
      // The same archive path is used in every round, so an entry kept from an earlier round would
      // show up in the listing. It lies outside "src" and cannot become its own input.
      ZipUtility::Zip(input, dir / "p.zip", c.pattern, 6, "", &rec);
      // The count covers the files that match the pattern, not all files found.
      EXPECT_EQ(rec.calls.front(), "before " + std::to_string(c.names.size()));
      EXPECT_EQ(rec.calls.back(), "after");
      std::vector<std::string> posted;
      for (const auto& e : rec.posted) posted.push_back(e.name);
      EXPECT_EQ(posted, c.names);
      // Info-ZIP lists an archive without entries as such.
      std::vector<std::string> listed = c.names.empty() ? std::vector<std::string>{"Empty zipfile."} : c.names;
      EXPECT_EQ(Lines(Output("unzip -Z1 " + Quote(dir / "p.zip") + " 2>/dev/null")), listed);
    }
  }
}

TEST_F(ZipUtilityTest, ZipLeavesOutFilesTheObserverRefuses) {
  WriteTree(dir / "src", {{"keep.txt", "k"}, {"skip.txt", "s"}});
  Recorder rec;
  rec.accept = [](const engine::ZipEntry& e) { return e.name != "skip.txt"; };
  ZipUtility::Zip(dir / "src", dir / "a.zip", "*", 6, "", &rec);
  // "before 2" counts both files, because the observer is asked about each one only after the list
  // has been made.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"before 2", "pre keep.txt", "post keep.txt true", "pre skip.txt",
                                                 "post skip.txt false", "after"}));
  EXPECT_EQ(Lines(Output("unzip -Z1 " + Quote(dir / "a.zip"))), std::vector<std::string>{"keep.txt"});
}

TEST_F(ZipUtilityTest, AFileThatCannotBeReadFailsItsEntryAndTheArchiveIsStillFinished) {
  WriteTree(dir / "src", {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}});
  Recorder rec;
  // Removes a file that is already on the list, so the count is still 3 and the failure comes when
  // that entry is packed.
  rec.onBefore = [&] { stdfs::remove(dir / "src/2.txt"); };
  EXPECT_THROW(ZipUtility::Zip(dir / "src", dir / "a.zip", "*", 6, "", &rec), std::system_error);
  EXPECT_EQ(rec.calls,
            (std::vector<std::string>{"before 3", "pre 1.txt", "post 1.txt true", "pre 2.txt", "post 2.txt false"}));
  // The archive is closed properly despite the exception, so what was packed before the failure
  // can still be read. The third file is never reached.
  EXPECT_EQ(Shell("unzip -tq " + Quote(dir / "a.zip")), 0);
  EXPECT_EQ(Lines(Output("unzip -Z1 " + Quote(dir / "a.zip"))), std::vector<std::string>{"1.txt"});
}

TEST_F(ZipUtilityTest, ACorruptEntryFailsAndStopsTheExtractionKeepingEarlierFiles) {
  WriteTree(dir / "src", {{"1.txt", "first file"}, {"2.txt", "SECOND-FILE-CONTENT"}, {"3.txt", "third"}});
  std::string archive = dir / "a.zip";
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -0 " + Quote(archive) + " 1.txt 2.txt 3.txt"), 0);
  std::string bytes = *engine::fs::ReadFile(archive);
  size_t at = bytes.find("SECOND-FILE-CONTENT");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  engine::fs::WriteFile(archive, bytes);
  Recorder rec;
  // The checksum is found wrong only after the entry was announced, so the calls end with a failed
  // post for "2.txt", and "3.txt" is not even offered.
  EXPECT_THROW(ZipUtility::Unzip(archive, dir / "out", "", &rec), std::runtime_error);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"before " + std::to_string(bytes.size()), "pre 1.txt",
                                                 "post 1.txt true", "pre 2.txt", "post 2.txt false"}));
  EXPECT_EQ(ReadTree(dir / "out"), (Tree{{"1.txt", "first file"}}));
}

TEST_F(ZipUtilityTest, BadArgumentsAreRejectedWithTheirMessages) {
  WriteTree(dir / "src", {{"f", "x"}});
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  };
  const Case cases[] = {
      {"zip without input", [&] { ZipUtility::Zip("", dir / "a.zip", "*", 6, "", nullptr); },
       "inputPath is NullOrEmpty"},
      {"zip without output", [&] { ZipUtility::Zip(dir / "src", "", "*", 6, "", nullptr); },
       "outputPath is NullOrEmpty"},
      {"zip of nothing", [&] { ZipUtility::Zip(dir / "missing", dir / "a.zip", "*", 6, "", nullptr); },
       "Invalid Path :" + (dir / "missing")},
      {"unzip without input", [&] { ZipUtility::Unzip("", dir / "out", "", nullptr); }, "inputPath is NullOrEmpty"},
      {"unzip without output", [&] { ZipUtility::Unzip(dir / "a.zip", "", "", nullptr); }, "outputPath is NullOrEmpty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Caught by hand and not with EXPECT_THROW, because the message has to be compared as well as
    // the type.
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // None of the rejected zip calls may have created the output file before checking its arguments.
  // This also means the unzip case with an empty output path is rejected without the archive
  // existing.
  EXPECT_FALSE(engine::fs::Exists(dir / "a.zip"));
  try {
    ZipUtility::Unzip(dir / "none.zip", dir / "out", "", nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const stdfs::filesystem_error& e) {
    // A path that is well formed but leads to no archive is a file system error, not a bad
    // argument, and names the path it failed on.
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(e.path1(), dir / "none.zip");
  }
}

// Info-ZIP has to restore the same UTF-8 bytes from our archive, and Unzip from Info-ZIP's, so
// that a name is not changed by a code page conversion in either direction.
TEST_F(ZipUtilityTest, NonAsciiNamesSurviveBothDirections) {
  const std::string name = "\xE5\x9C\xB0\xE5\x9B\xBE.txt";  // two CJK characters
  WriteTree(dir / "src", {{name, "map"}});
  ZipUtility::Zip(dir / "src", dir / "ours.zip", "*", 6, "", nullptr);
  ASSERT_EQ(Shell("unzip -q " + Quote(dir / "ours.zip") + " -d " + Quote(dir / "byInfoZip")), 0);
  EXPECT_EQ(ReadTree(dir / "byInfoZip"), (Tree{{name, "map"}}));
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q " + Quote(dir / "theirs.zip") + " " + Quote(name)), 0);
  ZipUtility::Unzip(dir / "theirs.zip", dir / "byUs", "", nullptr);
  EXPECT_EQ(ReadTree(dir / "byUs"), (Tree{{name, "map"}}));
}

// The calls a recorder that accepts everything gets for the archive, from
// Info-ZIP's listing.
std::vector<std::string> AcceptedCalls(const std::string& archive) {
  std::vector<std::string> expected{"before " + std::to_string(stdfs::file_size(archive))};
  for (const std::string& name : Lines(Output("unzip -Z1 " + Quote(archive)))) {
    // Directory entries end with a slash and reach no observer. The names are used exactly as
    // listed, so a caller whose archive may hold "./" prefixes has to remove them.
    if (name.ends_with("/")) continue;
    expected.push_back("pre " + name);
    expected.push_back("post " + name + " true");
  }
  expected.push_back("after");
  return expected;
}

// Writers that stream their output cannot seek back to a local header: every
// entry carries a data descriptor, and an encrypted one checks its password
// against the entry's time instead of its CRC.
TEST_F(ZipUtilityTest, UnzipReadsArchivesWrittenAsAStream) {
  Tree tree = SampleTree();
  WriteTree(dir / "src", tree);
  std::string files = "a.txt empty.bin lua/main.lua lua/deep/er/x.lua bundles/big.ab bundles/exact4096.ab";
  std::string pythonStream =
      "import zipfile, sys, os\n"
      "method = zipfile.ZIP_STORED if sys.argv[1] == 'stored' else zipfile.ZIP_DEFLATED\n"
      "with zipfile.ZipFile(sys.stdout.buffer, 'w', method) as z:\n"
      "    for name in sys.argv[2:]:\n"
      "        z.write(name, name)\n";
  engine::fs::WriteFile(dir / "stream.py", pythonStream);
  struct Case {
    const char* name;
    std::string command;  // run in src, writes to stdout
    std::string password;
  };
  const Case cases[] = {
      {"Info-ZIP deflated, encrypted", "zip -q -P pw - " + files, "pw"},
      {"Info-ZIP stored, encrypted", "zip -q -0 -P pw - " + files, "pw"},
      {"Info-ZIP deflated, plain", "zip -q - " + files, ""},
      {"Python deflated, plain", "python3 " + Quote(dir / "stream.py") + " deflated " + files, ""},
      {"Python stored, plain", "python3 " + Quote(dir / "stream.py") + " stored " + files, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string archive = dir / ("stream" + std::to_string(n) + ".zip");
    std::string out = dir / ("out" + std::to_string(n++));
    // The pipe is what forces streaming: with a plain redirection the writer could seek in the
    // file. The status is that of cat, so a failed writer is noticed only by the test of the
    // archive that follows.
    ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && " + c.command + " | cat > " + Quote(archive)), 0);
    std::string pw = c.password.empty() ? "" : "-P " + c.password + " ";
    ASSERT_EQ(Shell("unzip -tq " + pw + Quote(archive)), 0) << "the reference reader rejects the archive";
    Recorder rec;
    ZipUtility::Unzip(archive, out, c.password, &rec);
    EXPECT_EQ(ReadTree(out), tree);
    EXPECT_EQ(rec.calls, AcceptedCalls(archive));
    if (!c.password.empty()) {
      Recorder wrong;
      // "pv" differs from the right password only in its last character.
      EXPECT_THROW(ZipUtility::Unzip(archive, out + "-wrong", "pv", &wrong), std::runtime_error);
      // The three calls are "before", the pre call of the first entry and its failed post.
      EXPECT_EQ(wrong.calls.size(), 3u);
      EXPECT_TRUE(ReadTree(out + "-wrong").empty());
    }
  }
}

TEST_F(ZipUtilityTest, AnArchiveWithoutEntriesUnzipsToNothing) {
  WriteTree(dir / "src", {{"only.txt", "x"}});
  ZipUtility::Zip(dir / "src", dir / "ours.zip", "*.lua", 6, "", nullptr);
  // Has no entry to decrypt, so it must open below without the password it was made with.
  ZipUtility::Zip(dir / "src", dir / "ours-locked.zip", "*.lua", 6, "pw", nullptr);
  engine::fs::WriteFile(dir / "empty.py", "import zipfile, sys\nzipfile.ZipFile(sys.argv[1], 'w').close()\n");
  ASSERT_EQ(Shell("python3 " + Quote(dir / "empty.py") + " " + Quote(dir / "python.zip")), 0);
  for (const char* name : {"ours.zip", "ours-locked.zip", "python.zip"}) {
    SCOPED_TRACE(name);
    std::string archive = dir / name;
    Recorder rec;
    ZipUtility::Unzip(archive, dir / "out", "", &rec);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"before " + std::to_string(stdfs::file_size(archive)), "after"}));
    EXPECT_TRUE(ReadTree(dir / "out").empty());
  }
}

TEST_F(ZipUtilityTest, AnArchiveCutShortGivesUpTheEntriesBeforeTheCutThenFails) {
  Tree tree{{"1.txt", "first file"}, {"2.txt", Random(20000, 2)}, {"3.txt", "third"}};
  WriteTree(dir / "src", tree);
  struct Case {
    const char* name;
    const char* level;
    bool inDirectory;  // cut in the central directory, after every entry's data
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"stored, cut in an entry", "-0", false, {"1.txt"}},
      {"deflated, cut in an entry", "-6", false, {"1.txt"}},
      {"deflated, cut in the directory", "-6", true, {"1.txt", "2.txt", "3.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string archive = dir / "a.zip";
    // zip adds to an archive that already exists, so the cut one from the previous case has to go
    // first.
    stdfs::remove(archive);
    ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q " + c.level + " " + Quote(archive) + " 1.txt 2.txt 3.txt"),
              0);
    std::string bytes = *engine::fs::ReadFile(archive);
    // The first "2.txt" is the name in that entry's local header, and 200 bytes later lies within
    // its 20000 random bytes, which stay about that long even when deflated. A central directory
    // header has 46 fixed bytes before its name, so 30 bytes in cuts the first one apart.
    size_t cut = c.inDirectory ? bytes.find("PK\x01\x02") + 30 : bytes.find("2.txt") + 200;
    bytes.resize(cut);
    engine::fs::WriteFile(archive, bytes);
    Recorder rec;
    std::string out = dir / "out";
    stdfs::remove_all(out);
    // Even with only the directory damaged the files come out before the error, which shows that
    // entries are extracted without needing a complete directory first.
    EXPECT_THROW(ZipUtility::Unzip(archive, out, "", &rec), std::runtime_error);
    std::vector<std::string> expected{"before " + std::to_string(bytes.size())};
    for (const std::string& name : c.written) {
      expected.push_back("pre " + name);
      expected.push_back("post " + name + " true");
    }
    // With the cut in the directory every entry has succeeded, so the exception comes without a
    // failed post.
    if (!c.inDirectory) expected.insert(expected.end(), {"pre 2.txt", "post 2.txt false"});
    EXPECT_EQ(rec.calls, expected);
    Tree read = ReadTree(out);
    std::vector<std::string> left;
    for (const auto& [name, content] : read) {
      left.push_back(name);
      // Compares inside EXPECT_TRUE, so a failure prints the name and not 20000 random bytes.
      EXPECT_TRUE(content == tree[name]) << name << " differs";
    }
    EXPECT_EQ(left, c.written);
  }
}

TEST_F(ZipUtilityTest, AZipBombStopsWithAnErrorBeforeItsBytesAreWritten) {
  // Zeros deflate about a thousandfold: far past the expansion bound.
  std::string script =
      "import zipfile, sys\n"
      "mib = 1024 * 1024\n"
      "kind = sys.argv[2]\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
      "    z.writestr('ok.txt', 'fine')\n"
      "    if kind == 'one':\n"
      "        z.writestr('bomb.bin', bytes(100 * mib))\n"
      "    elif kind == 'many':\n"
      "        for i in range(6):\n"
      "            z.writestr('part%d.bin' % i, bytes(16 * mib))\n"
      "    else:\n"
      "        z.writestr('liar.bin', bytes(mib))\n";
  engine::fs::WriteFile(dir / "bomb.py", script);
  struct Case {
    const char* kind;
    std::vector<std::string> written;  // files left behind
    std::string failed;                // the entry that fails
  };
  // The limit applies to the archive as a whole, not just to single entries: four parts of 16 MiB
  // make 64 MiB and pass, while the fifth would bring it to 80 MiB and fails. The "liar" is small
  // enough, but its data is longer than its headers claim.
  const Case cases[] = {
      {"one", {"ok.txt"}, "bomb.bin"},
      {"many", {"ok.txt", "part0.bin", "part1.bin", "part2.bin", "part3.bin"}, "part4.bin"},
      {"liar", {"ok.txt"}, "liar.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string archive = dir / (std::string(c.kind) + ".zip");
    ASSERT_EQ(Shell("python3 " + Quote(dir / "bomb.py") + " " + Quote(archive) + " " + c.kind), 0);
    if (std::string(c.kind) == "liar") {
      // Claim 1000 bytes in both headers while the data inflates to 1 MiB.
      std::string bytes = *engine::fs::ReadFile(archive);
      // Rewrites the unpacked size in each header of one kind. The argument sizeAt is the offset
      // of that field from the signature.
      auto claim = [&](const std::string& signature, size_t sizeAt) {
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
          // Skips headers of other entries, so "ok.txt" stays intact. The name begins at offset 30
          // in a local header (22 + 8) and at 46 in a central one (24 + 22); the third signature
          // byte tells the two apart.
          if (bytes.compare(at + sizeAt + (signature[2] == 1 ? 22 : 8), 8, "liar.bin") != 0) continue;
          uint32_t size = 1000;
          // Zip fields are little-endian: 1000 is 0x3E8, so the bytes written are E8, 03, 00, 00.
          for (int i = 0; i < 4; ++i) bytes[at + sizeAt + i] = static_cast<char>(size >> (8 * i));
        }
      };
      claim(std::string("PK\x03\x04", 4), 22);
      claim(std::string("PK\x01\x02", 4), 24);
      engine::fs::WriteFile(archive, bytes);
    }
    Recorder rec;
    std::string out = dir / ("out-" + std::string(c.kind));
    EXPECT_THROW(ZipUtility::Unzip(archive, out, "", &rec), std::runtime_error);
    // The failed post is the last call, so nothing after the oversized entry was tried and "after"
    // was not sent.
    EXPECT_EQ(rec.calls.back(), "post " + c.failed + " false");
    std::vector<std::string> left;
    for (const auto& [name, content] : ReadTree(out)) left.push_back(name);
    EXPECT_EQ(left, c.written);
  }
}

// Mixes many small entries with a few large ones, so that any decoding done in parallel would
// finish out of order. Files, observer calls and the calling thread must not show it.
TEST_F(ZipUtilityTest, ManyEntriesComeOutWholeAndInArchiveOrderOnTheCallingThread) {
  Tree tree;
  for (int i = 0; i < 300; ++i) {
    std::string name = "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".bin";
    // Every fiftieth file has at least 700000 bytes; the others grow from 137 bytes at i = 1 to
    // 11163 at i = 299.
    size_t size = i % 50 == 0 ? 700000 + i : 100 + static_cast<size_t>(i) * 37;
    // Odd files are random and hardly compress, even ones repeat a single letter and shrink to
    // almost nothing.
    tree[name] = i % 2 ? Random(size, static_cast<uint32_t>(i)) : std::string(size, static_cast<char>('a' + i % 26));
  }
  WriteTree(dir / "src", tree);
  std::string archive = dir / "many.zip";
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -r " + Quote(archive) + " ."), 0);
  Recorder rec;
  ZipUtility::Unzip(archive, dir / "out", "", &rec);
  EXPECT_EQ(ReadTree(dir / "out"), tree);
  std::vector<std::string> expected = AcceptedCalls(archive);
  for (auto& call : expected) {
    // "pre ./" has 6 characters and "post ./" has 7. If zip stored the names without "./", these
    // lines change nothing.
    if (call.starts_with("pre ./")) call = "pre " + call.substr(6);
    if (call.starts_with("post ./")) call = "post " + call.substr(7);
  }
  EXPECT_EQ(rec.calls, expected);
  EXPECT_TRUE(rec.onOneThread);
}

// The entries decoded ahead of the writer must not leak out: refused ones stay
// unwritten, and nothing after a damaged entry is written.
TEST_F(ZipUtilityTest, RefusedAndDamagedEntriesAmongManyStopWhereTheyShould) {
  std::vector<std::string> names;
  for (int i = 0; i < 240; ++i) {
    // Counting from 1000 keeps all numbers at four digits, so the sorted order of the shell's
    // "*.bin" is also the numeric order.
    names.push_back("f" + std::to_string(1000 + i) + ".bin");
    // The marker is put only into entry 201 and the archive is stored uncompressed, so the search
    // below finds the very bytes to damage.
    std::string content = (i == 201 ? "DAMAGED-HERE" : "") + Random(i % 40 == 0 ? 600000 : 3000, i);
    dir.Write("src/" + names.back(), content);
  }
  std::string archive = dir / "many.zip";
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -0 " + Quote(archive) + " *.bin"), 0);
  std::string bytes = *engine::fs::ReadFile(archive);
  bytes[bytes.find("DAMAGED-HERE")] = 'X';
  engine::fs::WriteFile(archive, bytes);

  Recorder rec;
  // Refuses names whose number is divisible by 3, such as f1002. The damaged f1201 leaves a
  // remainder of 1, so it is accepted and its damage really comes to light.
  rec.accept = [](const engine::ZipEntry& e) { return std::stoi(e.name.substr(1)) % 3 != 0; };
  EXPECT_THROW(ZipUtility::Unzip(archive, dir / "out", "", &rec), std::runtime_error);
  std::vector<std::string> expected{"before " + std::to_string(bytes.size())};
  std::vector<std::string> written;
  // Ends at 201 inclusive, as the damaged entry still gets its pre and post calls and no later one
  // does.
  for (int i = 0; i <= 201; ++i) {
    bool accepted = (1000 + i) % 3 != 0;
    expected.push_back("pre " + names[i]);
    // False has two causes here: a refusal, after which extraction goes on, and the damage at 201,
    // which ends it.
    expected.push_back("post " + names[i] + (accepted && i < 201 ? " true" : " false"));
    if (accepted && i < 201) written.push_back(names[i]);
  }
  EXPECT_EQ(rec.calls, expected);
  std::vector<std::string> left;
  for (const auto& [name, content] : ReadTree(dir / "out")) left.push_back(name);
  // Proves both halves at once: no refused file was written, and no entry from f1202 on reached
  // the disk even if it had already been decoded.
  EXPECT_EQ(left, written);
  EXPECT_TRUE(rec.onOneThread);
}

}  // namespace
