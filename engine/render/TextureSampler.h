#pragma once
// TextureSampler: reads colours from a texture the way the rasterizer draws
// it: nearest or bilinear by the texture's filter mode, clamped or repeated by
// its wrap mode. Texture coordinates (0, 0) and (1, 1) are the outer corners of
// the bottom-left and top-right pixels, so a bilinear sample at a border blends
// with the pixel across it only when the texture repeats.

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace engine {

class TextureSampler {
 public:
  // Samples opaque white when texture is null, empty or not in memory.
  explicit TextureSampler(const Texture* texture);
  TextureSampler(const Color32* pixels, int width, int height, FilterMode filter, TextureWrapMode wrap);

  Color Sample(float u, float v) const {
    if (!pixels_) return Color::white();
    return bilinear_ ? SampleBilinear(u, v) : SampleNearest(u, v);
  }
  bool isWhite() const { return pixels_ == nullptr; }
  const Color32* pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool bilinear() const { return bilinear_; }
  bool repeat() const { return repeat_; }

  // 1/255 steps, so conversion from bytes is a lookup.
  static const float* ByteToFloat();

 private:
  int Wrap(int i, int size) const {
    if (repeat_) {
      i %= size;
      return i < 0 ? i + size : i;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
  }
  Color SampleNearest(float u, float v) const;
  Color SampleBilinear(float u, float v) const;

  const Color32* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool bilinear_ = false;
  bool repeat_ = false;
};

}  // namespace engine
