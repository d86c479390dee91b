#pragma once
// Builds stream bytes field by field, so tests spell out records the way the
// format describes them instead of as opaque hex.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace nrbf_test {

inline const std::string kCore = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline std::string Q(const std::string& bare) { return bare + ", " + kCore; }
inline std::string DictName(const std::string& k, const std::string& v) {
  return "System.Collections.Generic.Dictionary`2[[" + Q(k) + "],[" + Q(v) + "]]";
}
inline std::string PairName(const std::string& k, const std::string& v) {
  return "System.Collections.Generic.KeyValuePair`2[[" + Q(k) + "],[" + Q(v) + "]]";
}
inline std::string ComparerName(const std::string& k) {
  return "System.Collections.Generic.GenericEqualityComparer`1[[" + Q(k) + "]]";
}

class StreamBuilder {
 public:
  StreamBuilder& U8(uint8_t b) {
    out_.push_back(static_cast<char>(b));
    return *this;
  }
  StreamBuilder& I32(int32_t v) { return Fixed(v); }
  template <class T>
  StreamBuilder& Fixed(T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));  // the test host is little-endian
    out_.append(raw, sizeof(T));
    return *this;
  }
  // A length-prefixed string.
  StreamBuilder& Str(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      U8(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    out_.append(s);
    return *this;
  }
  StreamBuilder& Raw(std::string_view bytes) {
    out_.append(bytes);
    return *this;
  }
  StreamBuilder& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  std::string End() { return U8(11).bytes(); }

  // The canonical record of a Dictionary<k, v> with the given counters.
  StreamBuilder& DictionaryRecord(int32_t id, const std::string& k, const std::string& v, bool withPairs) {
    U8(4).I32(id).Str(DictName(k, v)).I32(withPairs ? 4 : 3).Str("Version").Str("Comparer").Str("HashSize");
    if (withPairs) Str("KeyValuePairs");
    U8(0).U8(3).U8(0);
    if (withPairs) U8(3);
    U8(8).Str(ComparerName(k)).U8(8);
    if (withPairs) Str(PairName(k, v) + "[]");
    return *this;
  }
  StreamBuilder& ComparerRecord(int32_t id, const std::string& k) { return U8(4).I32(id).Str(ComparerName(k)).I32(0); }
  StreamBuilder& PairArray(int32_t id, int32_t count, const std::string& k, const std::string& v) {
    return U8(7).I32(id).U8(0).I32(1).I32(count).U8(3).Str(PairName(k, v));
  }
  // The first pair record of an array: its member types key then value.
  StreamBuilder& PairRecord(int32_t id, const std::string& k, const std::string& v, uint8_t keyType, uint8_t valueType,
                            int valuePrimitive = -1) {
    U8(4).I32(id).Str(PairName(k, v)).I32(2).Str("key").Str("value").U8(keyType).U8(valueType);
    if (valuePrimitive >= 0) U8(static_cast<uint8_t>(valuePrimitive));
    return *this;
  }
  StreamBuilder& String(int32_t id, std::string_view s) { return U8(6).I32(id).Str(s); }
  StreamBuilder& Ref(int32_t id) { return U8(9).I32(id); }

  const std::string& bytes() const { return out_; }
  operator std::string() const { return out_; }

 private:
  std::string out_;
};

// The bytes of a fixture in the annotated hex form of tests/fixtures/nrbf.
inline std::string ParseHex(std::string_view text) {
  StreamBuilder b;
  size_t i = 0;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  while (i < text.size()) {
    char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      size_t end = text.find('"', i + 1);
      b.Str(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      b.U8(static_cast<uint8_t>(nibble(text[i]) * 16 + nibble(text[i + 1])));
      i += 2;
    } else {
      ++i;
    }
  }
  return b;
}

// A fixture of tests/fixtures/nrbf as bytes ("" when it cannot be read).
inline std::string LoadFixture(const std::string& name) {
  std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/nrbf/" + name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseHex(text);
}

}  // namespace nrbf_test
