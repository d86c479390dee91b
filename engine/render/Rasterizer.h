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
#include <span>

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

class Rasterizer {
 public:
  // Draws indices in threes; indices past the vertices are skipped.
  void DrawTriangles(FrameBuffer& target, std::span<const RasterVertex> vertices, std::span<const uint32_t> indices,
                     const RasterState& state);
  // Pixels written since construction (colour or stencil), for measurements.
  uint64_t pixelsDrawn() const { return pixelsDrawn_; }

 private:
  uint64_t pixelsDrawn_ = 0;
};

}  // namespace engine
