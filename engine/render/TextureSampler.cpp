/*
 * Turns texture coordinates into colours. Construction captures a raw pointer to the texture's
 * pixels with its size and modes; Sample then picks the nearest or bilinear path, and a null
 * pointer stands for plain white. The pixels are borrowed, so they must outlive the sampler and
 * not be reallocated while it is in use.
 */
#include "engine/render/TextureSampler.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <array>
#include <cmath>

namespace engine {

const float* TextureSampler::ByteToFloat() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
  }();
  return table.data();
}

TextureSampler::TextureSampler(const Texture* texture) {
  // The shared white texture multiplies by one: sampling it would be wasted.
  if (!texture || texture == Texture2D::whiteTexture()) return;
  const Color32* pixels = nullptr;
  size_t count = 0;
  if (auto* t2 = dynamic_cast<const Texture2D*>(texture)) {
    pixels = t2->GetPixels32().data();
    count = t2->GetPixels32().size();
  } else if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
    auto& px = const_cast<RenderTexture*>(rt)->pixels();
    pixels = px.data();
    count = px.size();
  }
  int w = texture->width(), h = texture->height();
  // Sampling does no bounds check beyond Wrap, so the array must hold exactly w * h pixels;
  // otherwise the sampler stays white.
  if (!pixels || w <= 0 || h <= 0 || count != static_cast<size_t>(w) * h) return;
  *this = TextureSampler(pixels, w, h, texture->filterMode, texture->wrapMode);
}

TextureSampler::TextureSampler(const Color32* pixels, int width, int height, FilterMode filter, TextureWrapMode wrap)
    : pixels_(width > 0 && height > 0 ? pixels : nullptr),
      width_(width),
      height_(height),
      bilinear_(filter != FilterMode::Point),
      repeat_(wrap == TextureWrapMode::Repeat) {}

Color TextureSampler::SampleNearest(float u, float v) const {
  const float* f = ByteToFloat();
  // floor, not a plain cast, keeps negatives apart: -0.25 becomes -1, which repeats to the last
  // column, where a cast would give 0.
  int x = Wrap(static_cast<int>(std::floor(u * width_)), width_);
  int y = Wrap(static_cast<int>(std::floor(v * height_)), height_);
  Color32 c = pixels_[static_cast<size_t>(y) * width_ + x];
  return {f[c.r], f[c.g], f[c.b], f[c.a]};
}

// Weights in 1/256 steps: integer blending of the four texels, converted once.
Color TextureSampler::SampleBilinear(float u, float v) const {
  // Half a pixel is subtracted because pixel centres lie at half positions. With width 4 and u =
  // 0.5, fx is 384, so x0 = 1 and tx = 128: an even blend of columns 1 and 2.
  int fx = static_cast<int>(std::floor((u * width_ - 0.5f) * 256.0f));
  int fy = static_cast<int>(std::floor((v * height_ - 0.5f) * 256.0f));
  int x0 = fx >> 8, y0 = fy >> 8;
  int tx = fx & 255, ty = fy & 255;
  // Each neighbour is wrapped separately. At u = 0, x0 is -1, so clamping reads column 0 twice
  // while repeating blends the last column with the first.
  int xa = Wrap(x0, width_), xb = Wrap(x0 + 1, width_);
  const Color32* row0 = pixels_ + static_cast<size_t>(Wrap(y0, height_)) * width_;
  const Color32* row1 = pixels_ + static_cast<size_t>(Wrap(y0 + 1, height_)) * width_;
  Color32 a = row0[xa], b = row0[xb], c = row1[xa], d = row1[xb];
  // The four weights add up to 65536, so a channel sum is at most 255 * 65536, which fits a 32-bit
  // int and which kScale maps to 1.
  int wa = (256 - tx) * (256 - ty), wb = tx * (256 - ty), wc = (256 - tx) * ty, wd = tx * ty;
  constexpr float kScale = 1.0f / (255.0f * 65536.0f);
  auto mix = [&](uint8_t p, uint8_t q, uint8_t r, uint8_t s) {
    return static_cast<float>(p * wa + q * wb + r * wc + s * wd) * kScale;
  };
  return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

}  // namespace engine
