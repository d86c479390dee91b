#pragma once
// PNG read/write for textures (bundle contents, screenshots). Rows are stored
// bottom-up in memory and top-down in the file.

#include "engine/core/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class PngCodec {
 public:
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // bottom row first
  };
  // Any PNG colour type, expanded to RGBA32; nullopt for bytes that are not a
  // readable PNG or that declare an image larger than 16384 x 16384.
  static std::optional<Image> Decode(std::span<const uint8_t> bytes);
  // Compact spends time on the smallest file (stored test images); Fast uses
  // the quickest deflate level and the Up row filter only, for screenshots
  // taken while running.
  enum class Speed { Compact, Fast };
  // An 8-bit RGBA PNG; empty when the pixel count does not match the size.
  static std::vector<uint8_t> Encode(int width, int height, const std::vector<Color32>& pixels,
                                     Speed speed = Speed::Compact);
};

}  // namespace engine
