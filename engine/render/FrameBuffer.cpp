/*
 * Holds a frame's pixels and stencil values and keeps them in step with a rasterizer that may
 * still owe it draws. Code that reads, replaces or frees the planes calls Sync first, directly or
 * through pixels(), and Sync runs FlushPending only while pending_ is set.
 */
#include "engine/render/FrameBuffer.h"

#include "engine/core/FileUtil.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace engine {

// Members are initialised in declaration order, so other.pixels() carries out the held draws
// before stencil_ is copied. The copy starts with no pending rasterizer.
FrameBuffer::FrameBuffer(const FrameBuffer& other)
    : width_(other.width_), height_(other.height_), pixels_(other.pixels()), stencil_(other.stencil_) {}

FrameBuffer& FrameBuffer::operator=(const FrameBuffer& other) {
  if (this == &other) return *this;
  // Draws held for the old picture must run now, or they would land on the copied one.
  Sync();
  pixels_ = other.pixels();
  stencil_ = other.stencil_;
  width_ = other.width_;
  height_ = other.height_;
  return *this;
}

FrameBuffer::~FrameBuffer() { Sync(); }

void FrameBuffer::FlushPending() const {
  Rasterizer* r = pending_;
  // Cleared before Flush, so that plane accesses made during the flush do not enter here again.
  pending_ = nullptr;
  r->Flush();
}

void FrameBuffer::Resize(int width, int height) {
  Sync();
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // The cast comes before the product, so large sizes do not overflow int.
  size_t n = static_cast<size_t>(width_) * height_;
  pixels_.assign(n, Color32(0, 0, 0, 0));
  stencil_.assign(n, 0);
}

namespace {

// A run of one colour, written the way the C library writes memory: memset
// when the four bytes agree; otherwise the processor's string store on x86-64
// (which, like memset's, writes whole cache lines without reading them first),
// elsewhere wmemset (wchar_t is 32 bits there) or a plain loop.
void FillPixels(Color32* p, size_t n, Color32 c) {
  uint32_t v;
  std::memcpy(&v, &c, 4);
  if (c.r == c.g && c.r == c.b && c.r == c.a) {
    std::memset(static_cast<void*>(p), c.r, n * 4);
    return;
  }
#if defined(__x86_64__)
  void* d = p;
  // The instruction advances the pointer and counts n down, hence the read-write operands; n = 0
  // writes nothing.
  asm volatile("rep stosl" : "+D"(d), "+c"(n) : "a"(v) : "memory");
#else
  if constexpr (sizeof(wchar_t) == 4) {
    wchar_t w;
    std::memcpy(&w, &v, 4);
    std::wmemset(reinterpret_cast<wchar_t*>(p), w, n);
  } else {
    std::fill(p, p + n, c);
  }
#endif
}

}  // namespace

void FrameBuffer::Clear(Color32 c) {
  Sync();
  FillPixels(pixels_.data(), pixels_.size(), c);
}

void FrameBuffer::FillRect(int x0, int y0, int x1, int y1, Color32 c) {
  Sync();
  x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width_, x1), y1 = std::min(height_, y1);
  // Without this, a negative width would become a huge size_t below. An empty y range simply skips
  // the loop.
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) FillPixels(&Pixel(x0, y), static_cast<size_t>(x1 - x0), c);
}

void FrameBuffer::ClearStencil(uint8_t value) {
  Sync();
  std::fill(stencil_.begin(), stencil_.end(), value);
}

std::vector<uint8_t> FrameBuffer::EncodePng() const { return PngCodec::Encode(width_, height_, pixels()); }

bool FrameBuffer::SavePng(const std::string& path, std::string* error) const {
  std::vector<uint8_t> png = PngCodec::Encode(width_, height_, pixels(), PngCodec::Speed::Fast);
  if (png.empty()) {
    *error = "the frame is empty";
    return false;
  }
  return fs::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error);
}

}  // namespace engine
