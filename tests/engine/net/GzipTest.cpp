// Gzip bodies as another implementation (Python's gzip module) writes and reads
// them, and the faults a hostile body can carry.

#include "engine/core/FileUtil.h"
#include "engine/net/Gzip.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using engine::net::Gzip;
using engine::net::GzipError;

namespace {

// Multi-byte characters at both ends show up lost or re-encoded bytes, and the run of 3000 equal
// letters gives the compressor long repeats to encode.
const std::string kText = "矿点 1|{\"x\":3,\"y\":-4}|" + std::string(3000, 'a') + "尾";

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(GzipTest, ABodyWrittenByPythonsGzipModuleDecodes) {
  testing_support::TempDir dir;
  dir.Write("plain.txt", kText);
  // The text travels through files and the shell sees just their paths, so the quotes and
  // non-ASCII characters in it need no escaping.
  std::string cmd =
      "python3 -c \"import gzip,sys; d=open(sys.argv[1],'rb').read(); "
      "open(sys.argv[2],'wb').write(gzip.compress(d, 9))\" '" +
      (dir / "plain.txt") + "' '" + (dir / "body.gz") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // An unreadable file becomes an empty string, which the assertion stops before it reaches the
  // decoder.
  std::string body = engine::fs::ReadFile(dir / "body.gz").value_or("");
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(Gzip::Decompress(reinterpret_cast<const uint8_t*>(body.data()), body.size(), 1 << 20), kText);
}

TEST(GzipTest, PythonsGzipModuleDecodesOurBody) {
  testing_support::TempDir dir;
  dir.Write("body.gz", Bytes(Gzip::Compress(kText)));
  std::string cmd =
      "python3 -c \"import gzip,sys; open(sys.argv[2],'wb').write(gzip.decompress("
      "open(sys.argv[1],'rb').read()))\" '" +
      (dir / "body.gz") + "' '" + (dir / "plain.txt") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(engine::fs::ReadFile(dir / "plain.txt").value_or(""), kText);
}

TEST(GzipTest, ABodyThatIsNotACompleteGzipStreamIsAnError) {
  std::vector<uint8_t> good = Gzip::Compress("hello, mine");
  std::vector<uint8_t> corrupt = good;
  // XOR with a non-zero mask always changes a byte, so these two are sure to differ from the good
  // stream.
  corrupt[good.size() / 2] ^= 0xff;
  corrupt[good.size() / 2 + 1] ^= 0x55;
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
  };
  // A gzip stream ends in eight bytes, checksum and length. Cutting six leaves the compressed data
  // whole, so the missing trailer is the one thing that gives the fault away.
  std::vector<Case> cases = {
      {"plain text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"empty", {}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 6)},
      {"damaged", corrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Gzip::Decompress(c.body.data(), c.body.size(), 1 << 20), GzipError);
  }
}

TEST(GzipTest, ABodyInflatingPastTheLimitStopsAtTheLimit) {
  std::vector<uint8_t> bomb = Gzip::Compress(std::string(1 << 20, '\0'));
  ASSERT_LT(bomb.size(), 2000u);
  // The output is 1048576 bytes. A limit one byte lower throws, while a limit of exactly that size
  // passes, so the limit is inclusive.
  EXPECT_THROW(Gzip::Decompress(bomb.data(), bomb.size(), (1 << 20) - 1), GzipError);
  EXPECT_EQ(Gzip::Decompress(bomb.data(), bomb.size(), 1 << 20).size(), size_t{1} << 20);
}

TEST(GzipTest, ConcatenatedMembersAreOneText) {
  std::vector<uint8_t> body = Gzip::Compress("first ");
  // CompressTo appends to the vector and keeps what is there, so body now holds two complete gzip
  // members back to back, and decoding must go on after the first one ends.
  Gzip::CompressTo("second", body);
  EXPECT_EQ(Gzip::Decompress(body.data(), body.size(), 100), "first second");
}

}  // namespace
