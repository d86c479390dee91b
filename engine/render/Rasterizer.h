#pragma once
// Rasterizer: fills triangles into a FrameBuffer. Vertices are in frame pixels
// (y up); a pixel is covered when its centre is inside the triangle, and a
// centre exactly on an edge belongs only to the triangle for which that edge
// is a top or a left edge, so triangles sharing an edge leave no gap and draw
// no pixel twice. Positions snap to 1/256 pixel so that rule is exact.
// Colours and texture coordinates interpolate perspective-correctly when the
// vertices carry 1/w. Either winding is drawn.

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

struct RasterVertex {
  float x = 0, y = 0;  // frame pixels from the bottom-left corner
  float invW = 1;      // 1 / view depth (perspective); 1 for flat drawing
  Color color = Color::white();
  Vector2 uv;
};

enum class BlendMode { Alpha, Opaque, Additive };

// Stencil use of a draw: Equal draws where the stencil holds stencilRef;
// Increment draws (and marks stencilRef + 1) where it holds stencilRef and the
// drawn alpha is above zero; Decrement undoes an Increment with the same mesh.
enum class StencilMode { Off, Equal, Increment, Decrement };

struct RasterState {
  const Texture* texture = nullptr;  // null draws as white
  Color tint = Color::white();
  BlendMode blend = BlendMode::Alpha;
  bool colorWrite = true;
  StencilMode stencil = StencilMode::Off;
  uint8_t stencilRef = 0;
  // Pixels outside [clipX0, clipX1) x [clipY0, clipY1) stay untouched.
  bool clip = false;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

// Which span kernels draw: the best the processor has unless a caller (a
// test comparing them) asks for less. All of them give the same picture.
enum class SimdLevel { Scalar, Sse2, Avx2 };

class RasterWorkers;

// Draws are gathered and carried out together, cut into bands of rows that
// the threads take in turn; each pixel sees the draws in order and its value
// depends on nothing else, so the picture does not depend on the thread
// count. Two triangles that make an axis-aligned rectangle are drawn as one,
// a row span at a time. Colour, sampling and blending are 8-bit fixed point.
class Rasterizer {
 public:
  static constexpr int kMaxThreads = 4;

  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Draws indices in threes; indices past the vertices are skipped. The
  // pixels are written at the latest when the target is next accessed, when
  // another target is drawn or on Flush; until then the texture must stay
  // as it is.
  void DrawTriangles(FrameBuffer& target, std::span<const RasterVertex> vertices, std::span<const uint32_t> indices,
                     const RasterState& state);
  // Sets the pixels of [x0, x1) x [y0, y1) to c, in turn with the draws.
  void Fill(FrameBuffer& target, int x0, int y0, int x1, int y1, Color32 c);
  // Carries out the draws held so far.
  void Flush();
  // Pixels written since construction (colour or stencil), for measurements.
  uint64_t pixelsDrawn() {
    Flush();
    return pixelsDrawn_;
  }

  // Threads that draw (the caller's included), 1 to kMaxThreads.
  int threads() const { return threads_; }
  void set_threads(int n);
  SimdLevel simd() const { return simd_; }
  // Clamped to what the processor has.
  void set_simd(SimdLevel level);
  static SimdLevel BestSimd();

 private:
  struct Prim;
  struct Shading;
  struct Batch;
  struct Job;
  static void RunBand(void* job, int band);
  uint64_t DrawRow(const Batch& batch, const Prim& p, int py, Color32* row, uint8_t* stencil) const;

  uint64_t pixelsDrawn_ = 0;
  FrameBuffer* target_ = nullptr;
  int64_t pendingArea_ = 0;
  std::vector<Batch> batches_;
  int threads_ = 1;
  SimdLevel simd_ = SimdLevel::Scalar;
  std::unique_ptr<RasterWorkers> workers_;
  std::vector<Prim> prims_;
  std::vector<Shading> shading_;
};

}  // namespace engine
