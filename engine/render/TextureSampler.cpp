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
  if (!texture) return;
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
  if (!pixels || w <= 0 || h <= 0 || count != static_cast<size_t>(w) * h) return;
  *this = TextureSampler(pixels, w, h, texture->filterMode, texture->wrapMode);
}

TextureSampler::TextureSampler(const Color32* pixels, int width, int height, FilterMode filter, TextureWrapMode wrap)
    : pixels_(width > 0 && height > 0 ? pixels : nullptr),
      width_(width),
      height_(height),
      bilinear_(filter != FilterMode::Point),
      repeat_(wrap == TextureWrapMode::Repeat) {}

int TextureSampler::Wrap(int i, int size) const {
  if (repeat_) {
    i %= size;
    return i < 0 ? i + size : i;
  }
  return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

Color TextureSampler::Texel(int x, int y) const {
  const float* f = ByteToFloat();
  Color32 c = pixels_[static_cast<size_t>(Wrap(y, height_)) * width_ + Wrap(x, width_)];
  return {f[c.r], f[c.g], f[c.b], f[c.a]};
}

Color TextureSampler::Sample(float u, float v) const {
  if (!pixels_) return Color::white();
  if (!bilinear_) {
    return Texel(static_cast<int>(std::floor(u * width_)), static_cast<int>(std::floor(v * height_)));
  }
  float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float tx = fx - x0f, ty = fy - y0f;
  int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  Color a = Texel(x0, y0), b = Texel(x0 + 1, y0), c = Texel(x0, y0 + 1), d = Texel(x0 + 1, y0 + 1);
  auto mix = [&](float p, float q, float r, float s) {
    return (p * (1 - tx) + q * tx) * (1 - ty) + (r * (1 - tx) + s * tx) * ty;
  };
  return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

}  // namespace engine
