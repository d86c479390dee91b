/*
 * Converts between PNG bytes and bottom-up Color32 pixels through libpng. Decode and the Compact
 * path of Encode use the simplified png_image calls and flip the rows with a negative stride,
 * while Fast goes through EncodeFast, which flips them with a table of row pointers. Failures come
 * back as values: nullopt from Decode, an empty vector from Encode.
 */
#include "engine/render/PngCodec.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {
// Bounds a decoded image to 16384 * 16384 * 4 = 2^30 bytes and a row to 65536, so the negated
// stride fits png_int_32.
constexpr uint32_t kMaxSide = 16384;

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng's own writer, where the deflate level and the row filters can be chosen.
std::vector<uint8_t> EncodeFast(int width, int height, const std::vector<Color32>& pixels) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // The file starts with the top row, which is last in memory: with height 3, y = 0 points at row
  // 2.
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(
        reinterpret_cast<const uint8_t*>(pixels.data() + static_cast<size_t>(height - 1 - y) * width));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, a libpng error in a later call jumps back here. Both vectors are
  // constructed above, so the jump skips no destructor.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  out.reserve(static_cast<size_t>(width) * height + 1024);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The Up filter alone: offering Sub too makes libpng try both on every row,
  // which costs half the encoding time and gains nothing on drawn frames.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::optional<PngCodec::Image> PngCodec::Decode(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // Checked on the declared size, before the pixel buffer is allocated for it.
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
  std::memcpy(out.pixels.data(), rgba.data(), rgba.size());
  return out;
}

std::vector<uint8_t> PngCodec::Encode(int width, int height, const std::vector<Color32>& pixels, Speed speed) {
  // Widening to size_t before multiplying keeps the product from overflowing int. The match
  // guarantees that both encoders read only inside pixels.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return {};
  if (speed == Speed::Fast) return EncodeFast(width, height, pixels);
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_int_32 stride = -static_cast<png_int_32>(width * 4);
  png_alloc_size_t size = 0;
  // A null buffer makes this call only measure, leaving the needed byte count in size; the second
  // call writes, and the resize trims to what it wrote.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), stride, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace engine
