// The stream cipher against the RC4 test vectors of RFC 6229, in pieces and
// back again.

#include "game/net/AC4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes two digits at a time. The bound is written as i + 1 < size because size() - 1 would wrap
// around for an empty string; a single digit left at the end is dropped.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The cipher is returned by value with its key set up and no key stream used yet, so each test
// starts at offset 0.
AC4 Keyed(const std::vector<uint8_t>& key) {
  AC4 c;
  c.SetParameter(key.data(), key.size());
  return c;
}

// Key stream bytes at offsets 0, 16 and 4096 (RFC 6229, section 2).
struct Vector {
  const char* key;
  const char* at0;
  const char* at16;
  const char* at4096;
};
// The keys are 5, 7 and 16 bytes long, so the key is repeated a different number of times while
// the permutation is set up. The first entry is used again by the test of the empty key.
const Vector kVectors[] = {
    {"0102030405", "b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919",
     "ff25b58995996707e51fbdf08b34d875"},
    {"01020304050607", "293f02d47f37c9b633f2af5285feb46b", "e620f1390d19bd84e2e0fd752031afc1",
     "e74b0b9731227fd37c0ec08a47ddd8b8"},
    {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c",
     "a36a4c301ae8ac13610ccbc12256cacc"},
};

TEST(AC4Test, TheKeyStreamMatchesThePublishedVectors) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.key);
    AC4 c = Keyed(Hex(v.key));
    // 4096 + 16 bytes, so the last block compared is exactly the one at offset 4096.
    std::vector<uint8_t> zeros(4112, 0);
    c.Update(zeros.data(), zeros.size());  // zeros XOR key stream = key stream
    EXPECT_EQ(std::vector<uint8_t>(zeros.begin(), zeros.begin() + 16), Hex(v.at0));
    EXPECT_EQ(std::vector<uint8_t>(zeros.begin() + 16, zeros.begin() + 32), Hex(v.at16));
    EXPECT_EQ(std::vector<uint8_t>(zeros.begin() + 4096, zeros.end()), Hex(v.at4096));
  }
}

TEST(AC4Test, PiecesOfAnySizeGiveTheSameOutputAsOnePiece) {
  std::vector<uint8_t> key = Hex("0102030405");
  std::vector<uint8_t> text(10);
  // The cast wraps from i = 7 on: 7 * 37 = 259 becomes 3.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> whole = text;
  AC4 one = Keyed(key);
  one.Update(whole.data(), whole.size());
  // Each list adds up to the 10 bytes of the text. The zero lengths at the start and in the middle
  // check that an empty update does not advance the key stream.
  for (std::vector<size_t> pieces : {std::vector<size_t>{3, 3, 4}, {1, 9}, {0, 10}, {5, 0, 5}}) {
    std::vector<uint8_t> split = text;
    AC4 c = Keyed(key);
    size_t at = 0;
    for (size_t n : pieces) {
      EXPECT_EQ(c.Update(split.data() + at, n), split.data() + at) << "returns the same array";
      at += n;
    }
    EXPECT_EQ(split, whole);
  }
}

TEST(AC4Test, ASecondInstanceKeyedTheSameWayRestoresTheInput) {
  std::vector<uint8_t> key = {'m', 'i', 'n', 'e'};
  std::string text = "1001|{\"ok\":true}";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // Using a cipher moves its key stream on, so one instance cannot undo its own output; each
  // direction needs its own, starting from the same state.
  AC4 out = Keyed(key), in = Keyed(key);
  out.Update(bytes.data(), bytes.size());
  EXPECT_NE(std::string(bytes.begin(), bytes.end()), text);
  in.Update(bytes.data(), bytes.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}

// Without SetParameter the permutation holds only zeros. Swapping entries changes nothing and each
// key stream byte is 0, so the input comes out as it went in.
TEST(AC4Test, AnUnkeyedCipherHasAnAllZeroPermutation) {
  AC4 c;
  for (uint8_t b : c.perm()) ASSERT_EQ(b, 0);
  std::vector<uint8_t> bytes = {1, 2, 3};
  c.Update(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << "the key stream of an all-zero state is zero";
}

TEST(AC4Test, AnEmptyKeyLeavesTheCipherUnkeyedWhateverItHeldBefore) {
  const std::vector<uint8_t> key = Hex("0102030405");
  const uint8_t* keys[] = {key.data(), nullptr};
  for (const uint8_t* k : keys) {
    SCOPED_TRACE(k ? "key bytes, length 0" : "no key");
    AC4 c = Keyed(key);
    // Seven bytes move the indices and the permutation away from their state after keying, so the
    // checks below show that an empty key resets all of it.
    std::vector<uint8_t> warmup(7, 0);
    c.Update(warmup.data(), warmup.size());
    // The length alone decides: a valid pointer with length 0 behaves like a null pointer.
    c.SetParameter(k, 0);
    for (uint8_t b : c.perm()) ASSERT_EQ(b, 0);
    EXPECT_EQ(c.index1(), 0);
    EXPECT_EQ(c.index2(), 0);
    std::vector<uint8_t> bytes = {9, 8, 7};
    c.Update(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 8, 7}));
    // Keyed again, it runs like a fresh cipher of that key.
    c.SetParameter(key.data(), key.size());
    std::vector<uint8_t> zeros(16, 0);
    c.Update(zeros.data(), zeros.size());
    EXPECT_EQ(zeros, Hex(kVectors[0].at0));
  }
}

}  // namespace
