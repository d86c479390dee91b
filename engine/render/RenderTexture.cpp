/*
 * Separates the pixel storage from the texture object: Create allocates it from the texture's size
 * and Release drops it.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Texture(std::move(name), std::max(width, 0), std::max(height, 0)), depth_(depth) {}

bool RenderTexture::Create() {
  // A repeated call keeps what has been drawn.
  if (!created_) {
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32(0, 0, 0, 0));
    created_ = true;
  }
  return true;
}

void RenderTexture::Release() {
  pixels_.clear();
  // clear alone would keep the capacity.
  pixels_.shrink_to_fit();
  created_ = false;
}

}  // namespace engine
