#pragma once
// AC4: the RC4 stream cipher (standard key schedule and output generator),
// applied in place. The state runs on from one Update to the next, so a stream
// may be processed in pieces of any size. A cipher never keyed has an all-zero
// permutation. Not thread-safe: one direction of one connection uses it.

#include <array>
#include <cstddef>
#include <cstdint>

class AC4 {
 public:
  AC4() = default;

  // Key schedule over the first length bytes of o, used cyclically; resets both
  // indices. A length of 0 leaves the cipher unkeyed (all-zero permutation).
  void SetParameter(const uint8_t* o, size_t length);
  // XORs the first length bytes of bytes with the key stream, in place; returns bytes.
  uint8_t* Update(uint8_t* bytes, size_t length);

  const std::array<uint8_t, 256>& perm() const { return perm_; }
  uint8_t index1() const { return index1_; }
  uint8_t index2() const { return index2_; }

 private:
  std::array<uint8_t, 256> perm_{};
  uint8_t index1_ = 0;
  uint8_t index2_ = 0;
};
