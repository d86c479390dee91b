/*
 * Steps a byte permutation with two running indices, so both ends must process the same bytes in
 * the same order.
 */
#include "game/net/AC4.h"

#include <utility>

void AC4::SetParameter(const uint8_t* o, size_t length) {
  if (length == 0 || !o) {
    perm_.fill(0);
  } else {
    for (int k = 0; k < 256; ++k) perm_[k] = static_cast<uint8_t>(k);
    // Arithmetic on j wraps modulo 256, keeping it a valid index.
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
      j = static_cast<uint8_t>(j + perm_[i] + o[i % length]);
      std::swap(perm_[i], perm_[j]);
    }
  }
  index1_ = index2_ = 0;
}

uint8_t* AC4::Update(uint8_t* bytes, size_t length) {
  uint8_t i = index1_, j = index2_;
  for (size_t p = 0; p < length; ++p) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + perm_[i]);
    std::swap(perm_[i], perm_[j]);
    // XOR undoes itself, so one routine enciphers and deciphers.
    bytes[p] ^= perm_[static_cast<uint8_t>(perm_[i] + perm_[j])];
  }
  index1_ = i;
  index2_ = j;
  return bytes;
}
