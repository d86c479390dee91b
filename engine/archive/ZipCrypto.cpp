/*
 * Turns the password into three running keys, then derives from them the byte that is XORed onto
 * each data byte, so an entry must be decrypted in order and without gaps.
 */
#include "engine/archive/ZipCrypto.h"

#include <zlib.h>

namespace engine {

namespace {

const z_crc_t* const kCrcTable = get_crc_table();

uint32_t CrcByte(uint32_t crc, unsigned char byte) { return kCrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8); }

}  // namespace

ZipCrypto::ZipCrypto(std::string_view password) : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (char c : password) Update(static_cast<unsigned char>(c));
}

void ZipCrypto::Update(unsigned char plain) {
  keys_[0] = CrcByte(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
  keys_[2] = CrcByte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
}

void ZipCrypto::Decrypt(unsigned char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint32_t t = (keys_[2] | 2) & 0xffff;
    data[i] = static_cast<unsigned char>(data[i] ^ static_cast<unsigned char>((t * (t ^ 1)) >> 8));
    // The keys advance on the decrypted byte, so this must follow the XOR.
    Update(data[i]);
  }
}

unsigned char ZipCrypto::DecryptHeader(unsigned char header[12]) {
  Decrypt(header, 12);
  return header[11];
}

}  // namespace engine
