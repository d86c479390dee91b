#pragma once
// Gzip: whole-buffer gzip (RFC 1952) compression and decompression on zlib.
// Decompression reads every member of the stream (concatenated members are one
// text) and stops with GzipError at the first fault or once the output would
// pass the caller's limit, so a small hostile body cannot inflate without bound.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

class GzipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Gzip {
 public:
  static constexpr size_t kChunk = 4096;

  // A gzip stream of data at zlib's default level.
  static std::vector<uint8_t> Compress(std::string_view data, int level = -1);
  // Appends a gzip stream of data to out; the same as Compress without a new vector.
  static void CompressTo(std::string_view data, std::vector<uint8_t>& out, int level = -1);
  // The content of a gzip stream. Throws GzipError for a stream that is not
  // gzip, is damaged or cut short, or inflates past limit bytes.
  static std::string Decompress(const uint8_t* data, size_t size, size_t limit);
};

}  // namespace engine::net
