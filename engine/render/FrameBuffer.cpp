/*
 * Holds a colour plane and a stencil plane, both row-major over the same width and height, and
 * turns the colour plane into PNG bytes or a file. Resize sets the size and both planes together,
 * so one index serves both.
 */
#include "engine/render/FrameBuffer.h"

#include "engine/core/FileUtil.h"
#include "engine/render/PngCodec.h"

#include <algorithm>

namespace engine {

void FrameBuffer::Resize(int width, int height) {
  // Negative sizes become 0 here, before the cast to size_t could turn them into huge counts.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  size_t n = static_cast<size_t>(width_) * height_;
  pixels_.assign(n, Color32(0, 0, 0, 0));
  stencil_.assign(n, 0);
}

void FrameBuffer::Clear(Color32 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void FrameBuffer::ClearStencil(uint8_t value) { std::fill(stencil_.begin(), stencil_.end(), value); }

std::vector<uint8_t> FrameBuffer::EncodePng() const { return PngCodec::Encode(width_, height_, pixels_); }

bool FrameBuffer::SavePng(const std::string& path, std::string* error) const {
  std::vector<uint8_t> png = EncodePng();
  if (png.empty()) {
    *error = "the frame is empty";
    return false;
  }
  return fs::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error);
}

}  // namespace engine
