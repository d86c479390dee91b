/*
 * Computes the MD5 and CRC-32 checksums used for bundles and converts 128-bit hashes to and from
 * hex. Md5 feeds the data through an Md5State, which gathers 64-byte blocks, mixes each into h_
 * and pads the message in Final. Hash128 keeps the digest in the byte order in which MD5 is
 * normally printed, so ToString writes the bytes from first to last.
 */
#include "engine/assets/Hash128.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// MD5 as RFC 1321 defines it.
class Md5State {
 public:
  void Update(const uint8_t* data, size_t size) {
    total_ += size;
    while (size > 0) {
      // Takes no more than fills the current block. A full block is processed at once, so
      // buffered_ is below 64 whenever Update returns and input may arrive in pieces of any size.
      size_t take = std::min(size, size_t{64} - buffered_);
      std::memcpy(buffer_ + buffered_, data, take);
      buffered_ += take;
      data += take;
      size -= take;
      if (buffered_ == 64) {
        Block(buffer_);
        buffered_ = 0;
      }
    }
  }

  Hash128 Final() {
    // Taken before padding, since the Update calls below add to total_ as well. Padding also
    // changes the state, so Final can be called once per message.
    uint64_t bits = total_ * 8;
    uint8_t pad = 0x80;
    Update(&pad, 1);
    // Zeros run up to byte 56, leaving 8 for the length. "abc" has 3 bytes plus the 0x80 mark, so
    // 52 zeros follow; a 60-byte message has no room left and spills into a second block.
    uint8_t zero = 0;
    while (buffered_ != 56) Update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(length, 8);
    Hash128 out;
    for (int i = 0; i < 4; ++i)
      for (int b = 0; b < 4; ++b) out.bytes[i * 4 + b] = static_cast<uint8_t>(h_[i] >> (8 * b));
    return out;
  }

 private:
  // The counts in S run from 4 to 23, so neither shift reaches 32, which would be undefined.
  static uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

  void Block(const uint8_t* p) {
    static constexpr uint32_t K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
      m[i] = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16 |
             uint32_t(p[i * 4 + 3]) << 24;
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3];
    // Four rounds of 16 steps, each with its own mixing function f and its own order g of reading
    // the message words. In step 17, for example, g is (5 * 17 + 1) % 16 = 6.
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      // Holds the old d, which becomes a once the other three have moved along.
      uint32_t next = d;
      d = c;
      c = b;
      b = b + Rotl(a + f + K[i] + m[g], S[i]);
      a = next;
    }
    // Adding to the previous state instead of replacing it chains the blocks, so the digest
    // depends on all of them in order.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
  }

  uint32_t h_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint8_t buffer_[64] = {};
  size_t buffered_ = 0;
  uint64_t total_ = 0;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool Hash128::isValid() const {
  for (uint8_t b : bytes)
    if (b) return true;
  return false;
}

std::string Hash128::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(32, '0');
  for (size_t i = 0; i < 16; ++i) {
    // High half first: the byte 0xA7 becomes "a7".
    out[i * 2] = kDigits[bytes[i] >> 4];
    out[i * 2 + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

std::optional<Hash128> Hash128::Parse(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  Hash128 h;
  for (size_t i = 0; i < 16; ++i) {
    int hi = HexValue(hex[i * 2]), lo = HexValue(hex[i * 2 + 1]);
    // HexValue gives -1 for a character that is not a hex digit. Thirty-two zeros do parse, but
    // the result is not isValid.
    if (hi < 0 || lo < 0) return std::nullopt;
    h.bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return h;
}

Hash128 Md5(std::string_view data) {
  Md5State state;
  state.Update(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  return state.Final();
}

std::string Md5Hex(std::string_view data) { return Md5(data).ToString(); }

// The zip and gzip CRC-32, with the folding implementation (several times the
// table-driven one): payloads are checked on every load, so it shows there.
uint32_t Crc32(std::string_view data) {
  uint32_t crc = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  size_t left = data.size();
  while (left > 0) {
    // Large input goes through in pieces of at most 1 GiB, each continuing from the crc of the one
    // before. The library function does the usual inversions itself, so the start value is 0 and
    // empty data gives 0.
    uint64_t chunk = std::min<size_t>(left, size_t{1} << 30);
    crc = crc32_gzip_refl(crc, p, chunk);
    p += chunk;
    left -= chunk;
  }
  return crc;
}

}  // namespace engine
