#pragma once
// Texture2D: RGBA32 pixels in memory, rows from the bottom up (pixel (0, 0) is
// the bottom-left corner), as bundles and code create them.

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture2D final : public Texture {
  ENGINE_TYPE(Texture2D)

 public:
  // A width x height texture; pixels are opaque white unless given. A pixel
  // array of the wrong length is ignored (the texture stays white). Negative
  // sizes count as 0.
  Texture2D(int width, int height, std::vector<Color32> pixels = {}, std::string name = {});

  // "RGBA32": the only pixel format this engine stores.
  std::string_view formatName() const { return "RGBA32"; }
  // Pixel at (x, y), clamped into the texture; clear when the texture is empty.
  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  // Sample at normalised coordinates (nearest pixel, clamped).
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, Color c);
  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  bool SetPixels32(std::vector<Color32> pixels);
  // Resizes and fills with opaque white.
  void Reinitialize(int width, int height);
  // Uploading is a no-op here; kept so code reads as it would on a GPU.
  void Apply() {}

  // Replaces size and pixels from PNG bytes; false (texture unchanged) when
  // the bytes are not a PNG this engine can read.
  bool LoadImage(std::span<const uint8_t> png);
  // The pixels as a PNG file.
  std::vector<uint8_t> EncodeToPNG() const;

  // A shared 4x4 opaque white texture (graphics without a texture draw with it).
  static Texture2D* whiteTexture();

 private:
  std::vector<Color32> pixels_;
};

}  // namespace engine
