#pragma once
// A 128-bit hash: the content hash of a bundle (the MD5 of its file), written as
// 32 lowercase hex digits. All zero means "no hash".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
  std::array<uint8_t, 16> bytes{};

  bool isValid() const;
  std::string ToString() const;
  // 32 hex digits (either case); nothing for anything else.
  static std::optional<Hash128> Parse(std::string_view hex);

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

// The MD5 digest of data.
Hash128 Md5(std::string_view data);
// The MD5 digest of data as 32 lowercase hex digits (the form of resource lists).
std::string Md5Hex(std::string_view data);
// The CRC-32 (zlib's) of data.
uint32_t Crc32(std::string_view data);

}  // namespace engine
