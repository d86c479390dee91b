#pragma once
// FrameBuffer: the colour and stencil planes the software rasterizer draws
// into. Rows run from the bottom up like textures (pixel (0, 0) is the
// bottom-left corner), so screen points map to pixels without a flip.

#include "engine/core/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FrameBuffer {
 public:
  FrameBuffer() = default;
  FrameBuffer(int width, int height) { Resize(width, height); }

  // Resizes; every pixel becomes transparent black, every stencil value 0.
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void Clear(Color32 c);
  void ClearStencil(uint8_t value = 0);

  Color32 Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  Color32& Pixel(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  uint8_t Stencil(int x, int y) const { return stencil_[static_cast<size_t>(y) * width_ + x]; }
  uint8_t& Stencil(int x, int y) { return stencil_[static_cast<size_t>(y) * width_ + x]; }
  std::vector<Color32>& pixels() { return pixels_; }
  const std::vector<Color32>& pixels() const { return pixels_; }

  // The colour plane as a PNG file (top row first in the file).
  std::vector<uint8_t> EncodePng() const;
  // Writes the PNG to path; false with *error set when it cannot.
  bool SavePng(const std::string& path, std::string* error) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color32> pixels_;
  std::vector<uint8_t> stencil_;
};

}  // namespace engine
