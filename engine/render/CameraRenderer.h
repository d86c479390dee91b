#pragma once
// CameraRenderer: draws what one camera sees of the loaded scenes: it clears
// by the camera's clear flags, then draws the visible mesh and sprite renderers
// on layers in its culling mask, ordered by sorting layer, sorting order, then
// farthest first (objects in hierarchy order break ties). Scratch arrays are
// kept between frames.

#include "engine/render/FrameBuffer.h"
#include "engine/render/Rasterizer.h"

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class CameraProjection;
class Renderer;
class Shader;

class CameraRenderer {
 public:
  // Draws into target, which stands for the camera's whole screen (or target
  // texture); pixels outside the camera's rect stay untouched.
  void Render(const Camera& camera, FrameBuffer& target, Rasterizer& raster);
  // How a shader blends: opaque for the unlit opaque ones, additive for the
  // additive particles, alpha blending otherwise.
  static BlendMode BlendFor(const Shader* shader);

 private:
  struct Item {
    Renderer* renderer;
    int layer;
    int order;
    float depth;
    size_t sequence;
  };
  void Draw(Renderer& renderer, const CameraProjection& projection, FrameBuffer& target, Rasterizer& raster);

  std::vector<Item> items_;
  std::vector<RasterVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
