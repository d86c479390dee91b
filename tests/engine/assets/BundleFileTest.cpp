/*
 * Checks the bundle file format and its hashes below the level of assets: a bundle is built in
 * memory, read back through BundleFile, and then cut, altered or replaced. Opening validates the
 * header and table of contents, while a payload's content is verified when ReadPayload asks for
 * it, so damage can show up at either step. Failures come back as an empty result with a reason in
 * the error string. Tests share kItems and refer to its entries by index.
 */
#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Hash128.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace engine;
using asset_fixtures::BundleBytes;

namespace {

// Order matters: tests expect "Panel" at 0 and 1 and read "notes" at 2. The explicit length 12
// keeps the zero byte and the five letters after it, which a plain C string would lose.
const std::vector<asset_fixtures::Item> kItems = {
    {"Panel", "Prefab", R"({"name":"Panel"})"},
    {"Panel", "TextAsset", "same name, other kind"},
    {"notes", "TextAsset", std::string("binary\0bytes", 12)},
    {"empty", "TextAsset", ""},
};

TEST(Hash128Test, Md5MatchesKnownDigestsAndTheSystemTool) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");

  testing_support::TempDir dir;
  std::string data;
  // The factor is odd, so the values run through all 256 bytes before repeating. The largest
  // product, 99999 * 7919, still fits in a 32-bit int.
  for (int i = 0; i < 100000; ++i) data.push_back(static_cast<char>((i * 7919) % 256));
  std::string path = dir.Write("blob.bin", data);
  std::string out = dir / "sum.txt";
  ASSERT_EQ(std::system(("md5sum '" + path + "' > '" + out + "'").c_str()), 0);
  std::ifstream in(out);
  std::string expected;
  in >> expected;
  EXPECT_EQ(Md5Hex(data), expected);
}

TEST(Hash128Test, ParsesOnlyThirtyTwoHexDigitsAndPrintsLowerCase) {
  auto h = Hash128::Parse("0123456789ABCDEF0123456789abcdef");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->ToString(), "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(h->isValid());
  EXPECT_FALSE(Hash128{}.isValid());
  // In turn: empty, too short, 32 characters ending in a non-hex 'g', and one digit too many.
  for (std::string bad : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Hash128::Parse(bad));
  }
}

TEST(BundleFileTest, AWrittenBundleReadsBackItsNameTableAndPayloads) {
  std::string error;
  auto file = BundleFile::FromBytes(BundleBytes("ui/login.assetbundle", kItems), &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->name(), "ui/login.assetbundle");
  EXPECT_EQ(file->formatVersion(), BundleFile::kFormatVersion);
  ASSERT_EQ(file->entries().size(), kItems.size());
  for (size_t i = 0; i < kItems.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(file->entries()[i].name, kItems[i].name);
    EXPECT_EQ(file->entries()[i].kind, kItems[i].kind);
    EXPECT_EQ(file->ReadPayload(i), kItems[i].payload);
  }
  EXPECT_EQ(file->Find("Panel"), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(file->Find("absent").empty());
  // There are four entries, so index 99 is out of range and must give an empty result instead of
  // reading past the table.
  EXPECT_FALSE(file->ReadPayload(99, &error));
}

TEST(BundleFileTest, TheSameEntriesAlwaysGiveTheSameBytes) {
  EXPECT_EQ(BundleBytes("a", kItems), BundleBytes("a", kItems));
  EXPECT_NE(BundleBytes("a", kItems), BundleBytes("b", kItems));
}

TEST(BundleFileTest, AFileOnDiskIsReadOnDemandAndSurvivesBeingReplaced) {
  testing_support::TempDir dir;
  std::string path = dir.Write("a.assetbundle", BundleBytes("a.assetbundle", kItems));
  std::string error;
  auto file = BundleFile::Open(path, &error);
  ASSERT_TRUE(file) << error;
  // An update replaces the file by renaming a new one over it; the open bundle
  // keeps reading the file it opened.
  ASSERT_TRUE(fs::WriteFileAtomic(path, BundleBytes("a.assetbundle", {{"other", "TextAsset", "new"}})));
  // Reading happens after the rename on purpose: a payload cached at opening or a file reopened by
  // path would not show the same thing.
  EXPECT_EQ(file->ReadPayload(2), kItems[2].payload);
}

TEST(BundleFileTest, EveryTruncationOpensAsAnErrorNeverACrash) {
  std::string bytes = BundleBytes("a.assetbundle", kItems);
  // The payloads are 16, 21, 12 and 0 bytes long, so they fill the last 49 bytes. The value is
  // used just in the failure message.
  size_t payloadStart = bytes.size();
  for (const auto& i : kItems) payloadStart -= i.payload.size();
  for (size_t len = 0; len < bytes.size(); ++len) {
    std::string error;
    auto file = BundleFile::FromBytes(bytes.substr(0, len), &error);
    // Short of the table the header checks fail; past it, some payload lies
    // beyond the end.
    EXPECT_FALSE(file) << len << " of " << payloadStart;
    EXPECT_FALSE(error.empty());
  }
}

TEST(BundleFileTest, AnyFlippedByteIsCaughtByTheChecksumsOrChangesNothingRead) {
  std::string bytes = BundleBytes("a.assetbundle", kItems);
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    // XOR with a non-zero value changes the byte whatever it was, so no position is tested
    // undamaged.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    std::string error;
    auto file = BundleFile::FromBytes(damaged, &error);
    // Refusing the file is a good outcome, and so is a refused payload below. What must not happen
    // is a payload that reads successfully with wrong content.
    if (!file) continue;
    for (size_t i = 0; i < file->entries().size(); ++i) {
      auto payload = file->ReadPayload(i, &error);
      if (payload) {
        EXPECT_EQ(*payload, kItems[i].payload) << "byte " << at;
      }
    }
  }
}

TEST(BundleFileTest, DamagedHeadersAreReportedByCause) {
  std::string good = BundleBytes("a.assetbundle", kItems);
  struct Case {
    std::string what;
    std::string bytes;
    std::string error;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badVersion = good;
  badVersion[8] = 2;
  std::string badTable = good;
  // Flips one bit inside the table and leaves its size alone, so the checksum is what notices.
  badTable[BundleFile::kHeaderSize + 3] ^= 1;
  std::string hugeTable = good;
  // Makes the stored table size far larger than the file. The expected error is the bounds one, so
  // bounds are tested before the checksum.
  hugeTable[15] = 0x7F;
  std::vector<asset_fixtures::Item> repeated = kItems;
  // Same name and same kind as the first entry. The writer accepts it; the reader refuses it,
  // though a shared name with different kinds is fine.
  repeated.push_back({"Panel", "Prefab", "{}"});
  const std::vector<Case> cases = {
      {"entry twice", BundleBytes("a.assetbundle", repeated), "damaged bundle (entry 'Panel' of kind Prefab twice)"},
      {"empty", "", "not a bundle file (too short)"},
      {"magic", badMagic, "not a bundle file (bad magic)"},
      {"version", badVersion, "unsupported bundle format version 2"},
      {"table checksum", badTable, "damaged bundle (table of contents checksum mismatch)"},
      {"table size", hugeTable, "damaged bundle (table of contents out of bounds)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(BundleFile::FromBytes(c.bytes, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(BundleFileTest, MissingFilesAndDirectoriesFailToOpen) {
  testing_support::TempDir dir;
  std::string error;
  EXPECT_FALSE(BundleFile::Open(dir / "absent.assetbundle", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  // On POSIX systems a directory can be opened for reading, so a successful open call alone does
  // not prove there is a bundle to read.
  EXPECT_FALSE(BundleFile::Open(dir.path(), &error));
}

}  // namespace
