#pragma once
// The traditional PKWARE zip cipher (a stream cipher keyed by the password),
// decrypting side. Each entry starts from the password's keys again.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class ZipCrypto {
 public:
  explicit ZipCrypto(std::string_view password);

  // Decrypts size bytes in place.
  void Decrypt(unsigned char* data, size_t size);

  // Decrypts the 12-byte header that starts an encrypted entry's data and
  // returns its last byte, which a writer sets to the check byte of the entry.
  unsigned char DecryptHeader(unsigned char header[12]);

 private:
  void Update(unsigned char plain);

  uint32_t keys_[3];
};

}  // namespace engine
