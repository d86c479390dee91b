#pragma once
// FrameBuffer: the colour and stencil planes the software rasterizer draws
// into. Rows run from the bottom up like textures (pixel (0, 0) is the
// bottom-left corner), so screen points map to pixels without a flip.
//
// A rasterizer may hold draws for the frame that it has not carried out yet;
// every access to the planes carries them out first, so readers always see
// the finished picture.

#include "engine/core/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Rasterizer;

class FrameBuffer {
 public:
  FrameBuffer() = default;
  FrameBuffer(int width, int height) { Resize(width, height); }
  FrameBuffer(const FrameBuffer& other);
  FrameBuffer& operator=(const FrameBuffer& other);
  ~FrameBuffer();

  // Resizes; every pixel becomes transparent black, every stencil value 0.
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void Clear(Color32 c);
  void ClearStencil(uint8_t value = 0);
  // Sets the pixels of [x0, x1) x [y0, y1), clipped to the frame.
  void FillRect(int x0, int y0, int x1, int y1, Color32 c);

  Color32 Pixel(int x, int y) const { return pixels()[static_cast<size_t>(y) * width_ + x]; }
  Color32& Pixel(int x, int y) { return pixels()[static_cast<size_t>(y) * width_ + x]; }
  uint8_t Stencil(int x, int y) const {
    Sync();
    return stencil_[static_cast<size_t>(y) * width_ + x];
  }
  uint8_t& Stencil(int x, int y) {
    Sync();
    return stencil_[static_cast<size_t>(y) * width_ + x];
  }
  std::vector<Color32>& pixels() {
    Sync();
    return pixels_;
  }
  const std::vector<Color32>& pixels() const {
    Sync();
    return pixels_;
  }

  // The colour plane as a PNG file (top row first in the file).
  std::vector<uint8_t> EncodePng() const;
  // Writes the PNG to path, encoded for speed (screenshots); false with
  // *error set when it cannot.
  bool SavePng(const std::string& path, std::string* error) const;

 private:
  friend class Rasterizer;
  void Sync() const {
    if (pending_) FlushPending();
  }
  void FlushPending() const;

  int width_ = 0;
  int height_ = 0;
  std::vector<Color32> pixels_;
  std::vector<uint8_t> stencil_;
  // The rasterizer with draws not yet carried out here.
  mutable Rasterizer* pending_ = nullptr;
};

}  // namespace engine
