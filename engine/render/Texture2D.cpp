/*
 * Stores a texture's pixels as one row-by-row array and converts it from and to PNG through
 * PngCodec. Lookups index the array by width and height, so whatever changes the size must replace
 * the pixels with it.
 */
#include "engine/render/Texture2D.h"

#include "engine/render/BuiltinStore.h"
#include "engine/render/PngCodec.h"

#include <algorithm>

namespace engine {

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels, std::string name)
    : Texture(std::move(name), std::max(width, 0), std::max(height, 0)) {
  // Uses the members the base constructor has already clamped to 0 or more, not the raw
  // parameters, which could be negative.
  size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  if (pixels.size() == n) {
    pixels_ = std::move(pixels);
  } else {
    pixels_.assign(n, Color32(255, 255, 255, 255));
  }
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  // Must come before the clamps: with a zero size their upper bound would be -1, below the lower
  // one.
  if (pixels_.empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Scaling can land one past the end: u = 1 on a 4-pixel row gives x = 4, which GetPixel32 clamps
  // to 3.
  return GetPixel(static_cast<int>(u * width_), static_cast<int>(v * height_));
}

void Texture2D::SetPixel(int x, int y, Color c) {
  // Unlike reads, writes outside the texture are dropped, not moved to the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = Color32::From(c);
}

bool Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != pixels_.size()) return false;
  pixels_ = std::move(pixels);
  return true;
}

void Texture2D::Reinitialize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * height_, Color32(255, 255, 255, 255));
}

bool Texture2D::LoadImage(std::span<const uint8_t> png) {
  auto image = PngCodec::Decode(png);
  // Decoding goes into a separate image, so a failure returns before any member changes.
  if (!image) return false;
  width_ = image->width;
  height_ = image->height;
  pixels_ = std::move(image->pixels);
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const { return PngCodec::Encode(width_, height_, pixels_); }

Texture2D* Texture2D::whiteTexture() {
  static Ref<Texture2D> white;
  // The empty list does not match the 16 pixels needed, so the constructor fills the texture with
  // white.
  if (!white) white = BuiltinStore().Create<Texture2D>(4, 4, std::vector<Color32>{}, "WhiteTexture");
  return white.get();
}

}  // namespace engine
