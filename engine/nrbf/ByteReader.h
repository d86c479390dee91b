/*
 * Walks a byte range from front to back with a single position that the typed reads advance.
 * Fixed, U8 and Bytes check the remaining length through Need before they move, and String and
 * Utf8Char are built on them. The range is viewed, not copied, so its owner must outlive the
 * reader and the views Bytes returns.
 */
#pragma once
// Bounds-checked little-endian reads over a byte range; every read past the end
// throws FormatError.

#include "engine/nrbf/FormatError.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace engine::nrbf {

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  size_t offset() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }

  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  // Gathers the bytes into an integer by shifts, then copies the bits into T, which also works for
  // floating point. Bytes 01 02 read as uint16_t give 0x0201, or 513.
  template <class T>
  T Fixed() {
    static_assert(std::is_trivially_copyable_v<T>);
    Need(sizeof(T));
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    // The stream is little-endian whatever the host is.
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(raw[i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 1) {
      uint8_t b = static_cast<uint8_t>(bits);
      std::memcpy(&out, &b, 1);
    } else if constexpr (sizeof(T) == 2) {
      uint16_t b = static_cast<uint16_t>(bits);
      std::memcpy(&out, &b, 2);
    } else if constexpr (sizeof(T) == 4) {
      uint32_t b = static_cast<uint32_t>(bits);
      std::memcpy(&out, &b, 4);
    } else {
      std::memcpy(&out, &bits, 8);
    }
    return out;
  }
  int32_t I32() { return Fixed<int32_t>(); }

  std::string_view Bytes(size_t n) {
    Need(n);
    std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }

  // A length-prefixed string: a 7-bit encoded length (at most five bytes,
  // at most INT32_MAX) and that many UTF-8 bytes.
  std::string String() {
    uint32_t length = 0;
    // Seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300.
    for (int shift = 0;; shift += 7) {
      if (shift == 35) Fail("string length takes more than five bytes");
      uint8_t b = U8();
      // The fifth byte supplies bits 28 to 30, so only its low three bits may be set.
      if (shift == 28 && (b & 0xF8) != 0) Fail("string length out of range");
      length |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (length > remaining()) Fail("string longer than the data left");
    return std::string(Bytes(length));
  }

  // One UTF-8 encoded character.
  char32_t Utf8Char() {
    uint8_t lead = U8();
    int extra;
    char32_t code;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0)
      extra = 1, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
      extra = 2, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
      extra = 3, code = lead & 0x07;
    else
      Fail("invalid UTF-8 character");
    // Each continuation byte adds six bits: E2 82 AC goes 2, 130, 8364, which is U+20AC.
    for (int i = 0; i < extra; ++i) {
      uint8_t b = U8();
      if ((b & 0xC0) != 0x80) Fail("invalid UTF-8 character");
      code = (code << 6) | (b & 0x3F);
    }
    return code;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw FormatError(what + " at offset " + std::to_string(pos_));
  }

 private:
  void Need(size_t n) const {
    // Compares with what is left instead of adding n to the position, which could overflow for a
    // huge n.
    if (n > remaining()) throw FormatError("unexpected end of data at offset " + std::to_string(pos_));
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace engine::nrbf
