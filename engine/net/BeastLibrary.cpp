// Beast's compiled parts, once for the whole program (every user of the engine
// builds with BOOST_BEAST_SEPARATE_COMPILATION), with the random source of the
// WebSocket client replaced: Beast's own generator repeats its output (its
// block counter advances once every 16 blocks), so handshake keys and frame
// masks recurred. RFC 6455 asks for fresh, unpredictable values; they come
// from OpenSSL's CSPRNG here.

#define BOOST_BEAST_WEBSOCKET_DETAIL_PRNG_IPP  // defined below instead
#include <boost/beast/src.hpp>

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <random>

namespace boost::beast::websocket::detail {
namespace {

std::uint32_t Generate() {
  // Drawn in blocks: one RAND_bytes call per mask would cost more than the frame.
  thread_local std::array<std::uint32_t, 64> block;
  thread_local size_t next = block.size();
  if (next == block.size()) {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(block.data()), static_cast<int>(sizeof block)) != 1) {
      // The kernel's generator is sound too; OpenSSL failing to seed is rare.
      std::random_device kernel;
      for (auto& v : block) v = kernel();
    }
    next = 0;
  }
  return block[next++];
}

}  // namespace

// Seeding is OpenSSL's business; Beast's seed_prng has nothing to feed.
std::uint32_t const* prng_seed(std::seed_seq*) {
  static const std::uint32_t unused[8] = {};
  return unused;
}

generator make_prng(bool) { return &Generate; }

}  // namespace boost::beast::websocket::detail
