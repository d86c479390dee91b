#pragma once
// CanvasPainter: draws one root canvas (nested canvases included) into a frame
// with the software rasterizer: every graphic's CanvasMesh mesh in draw
// order, tinted by the renderer's colour and the material's, with the
// renderer's texture. Masks clip their children: a mask drawing a plain
// untextured rectangle that lines up with the pixel axes clips by that
// rectangle; any other mask clips by stencil to the pixels its graphic covers.
// Overlay canvases are in frame pixels already; the others go through their
// camera. Scratch arrays are kept between frames.

#include "engine/render/CameraProjection.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Rasterizer.h"

#include <optional>
#include <vector>

namespace engine {

class Camera;
class Canvas;
class CanvasMesh;
class GameObject;
class Graphic;

class CanvasPainter {
 public:
  // camera: the one a camera or world canvas is seen through; null draws in
  // frame pixels (overlay).
  void Paint(Canvas& canvas, const Camera* camera, FrameBuffer& target, Rasterizer& raster);

 private:
  struct MaskEntry {
    const GameObject* owner;
    bool stencil;  // false: clipped by the rectangle below
    int clipX0, clipY0, clipX1, clipY1;
    std::vector<RasterVertex> vertices;
    std::vector<uint32_t> indices;
    const Texture* texture;
    Color tint;
  };
  // The graphic's mesh in frame pixels into vertices_/indices_.
  void Project(const Graphic& graphic, const CanvasMesh& cr, Color tint);
  // Whether the projected mesh is one untextured axis-aligned rectangle; its
  // covered pixels come back as a clip rectangle.
  bool AsClipRect(const Texture* texture, MaskEntry& entry) const;
  void PopMask(FrameBuffer& target, Rasterizer& raster);
  RasterState StateForDepth(RasterState state) const;

  std::optional<CameraProjection> projection_;
  std::vector<Graphic*> graphics_;
  std::vector<MaskEntry> masks_;
  std::vector<RasterVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
