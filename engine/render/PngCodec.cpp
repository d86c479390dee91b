/*
 * Converts between PNG bytes and bottom-up RGBA pixels with libpng's simplified API. Both
 * directions pass a negative row stride, so libpng flips the rows while copying and no second pass
 * is needed. Failure comes back as nullopt from Decode and as an empty vector from Encode.
 */
#include "engine/render/PngCodec.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {
constexpr uint32_t kMaxSide = 16384;
}

std::optional<PngCodec::Image> PngCodec::Decode(std::span<const uint8_t> bytes) {
  // The length is tested first because png_sig_cmp reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // Only the header has been read so far, so the limit applies before the pixels are allocated;
  // 16384 x 16384 at 4 bytes is already 1 GiB. Leaving before finish_read means the image state
  // must be freed here.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A negative stride writes the bottom row first, which is how textures store it.
  png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  Image out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  // This copy relies on Color32 being four bytes in R, G, B, A order.
  std::memcpy(out.pixels.data(), rgba.data(), rgba.size());
  return out;
}

std::vector<uint8_t> PngCodec::Encode(int width, int height, const std::vector<Color32>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return {};
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_int_32 stride = -static_cast<png_int_32>(width * 4);
  png_alloc_size_t size = 0;
  // With a null buffer the call only reports the size needed; the second call writes the data.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), stride, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace engine
