// CRC-32 as zip and gzip define it: the published check values, and a bitwise
// reference over lengths and alignments that exercise the folding paths.

#include "engine/assets/Hash128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

uint32_t BitwiseCrc32(std::string_view data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(Crc32Test, GivesThePublishedCheckValues) {
  struct Case {
    std::string text;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::Crc32(c.text), c.crc) << c.text;
}

TEST(Crc32Test, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  std::string data(200003, '\0');
  uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  for (size_t length : {1u, 15u, 16u, 17u, 31u, 63u, 64u, 65u, 255u, 256u, 1000u, 4097u, 200000u})
    for (size_t offset : {0u, 1u, 3u}) {
      std::string_view slice(data.data() + offset, length);
      EXPECT_EQ(engine::Crc32(slice), BitwiseCrc32(slice)) << "length " << length << " offset " << offset;
    }
}

}  // namespace
