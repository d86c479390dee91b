/*
 * Wraps zlib's streaming calls so that a whole buffer goes in and a whole buffer comes out.
 * Compression sizes its output up front and finishes in a single call, while decompression loops
 * over a fixed chunk because the final size is unknown. Failures leave as GzipError, after the
 * zlib state has been released.
 */
#include "engine/net/Gzip.h"

#include <zlib.h>

namespace engine::net {
namespace {
constexpr int kGzipWindow = 15 + 16;  // zlib's window bits plus "gzip wrapper"

std::string ZlibMessage(const z_stream& z, int code, const char* fallback) {
  if (z.msg) return z.msg;
  if (code == Z_MEM_ERROR) return "out of memory";
  return fallback;
}
}  // namespace

std::vector<uint8_t> Gzip::Compress(std::string_view data, int level) {
  std::vector<uint8_t> out;
  CompressTo(data, out, level);
  return out;
}

void Gzip::CompressTo(std::string_view data, std::vector<uint8_t>& out, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw GzipError("gzip: cannot start the compressor");
  size_t start = out.size();
  // The bound depends on the settings given to deflateInit2, so it is asked for afterwards. It
  // leaves room for Z_FINISH to complete in one call; the excess is cut off below.
  out.resize(start + deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data() + start;
  z.avail_out = static_cast<uInt>(out.size() - start);
  int rc = deflate(&z, Z_FINISH);
  out.resize(start + z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw GzipError("gzip: compression did not finish");
}

std::string Gzip::Decompress(const uint8_t* data, size_t size, size_t limit) {
  z_stream z{};
  if (inflateInit2(&z, kGzipWindow) != Z_OK) throw GzipError("gzip: cannot start the decompressor");
  std::string out;
  unsigned char chunk[kChunk];
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  bool ended = false;
  for (;;) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = sizeof chunk - z.avail_out;
    // Tested before appending, so out never exceeds the limit. With a limit of 5000, chunks of
    // 4096 and 904 bytes pass; one byte more throws.
    if (out.size() + produced > limit) {
      inflateEnd(&z);
      throw GzipError("gzip: content larger than " + std::to_string(limit) + " bytes");
    }
    out.append(reinterpret_cast<char*>(chunk), produced);
    if (rc == Z_STREAM_END) {
      ended = true;
      if (z.avail_in == 0) break;
      // Another member follows.
      if (inflateReset(&z) != Z_OK) break;
      ended = false;
      continue;
    }
    if (rc == Z_OK) continue;
    // Empty input ends up here as well, with ended still false, and is reported as an unexpected
    // end.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input used up before the end
    std::string message = ZlibMessage(z, rc, "gzip: damaged stream");
    inflateEnd(&z);
    throw GzipError("gzip: " + message);
  }
  inflateEnd(&z);
  if (!ended) throw GzipError("gzip: unexpected end of stream");
  return out;
}

}  // namespace engine::net
