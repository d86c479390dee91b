#pragma once
// FramePainter: draws the whole frame the way the screen shows it: cameras
// with a target texture first (into that texture), then the screen cameras in
// increasing depth, each followed by the camera and world canvases it shows,
// then the overlay canvases on top, in the UI system's draw order. The frame
// starts opaque black at the screen's size.

#include "engine/render/CameraRenderer.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Rasterizer.h"
#include "engine/ui/CanvasPainter.h"

#include <string>
#include <vector>

namespace engine {

class Camera;
class Canvas;

class FramePainter {
 public:
  void Paint(FrameBuffer& frame);
  // Paints the current frame and writes it as a PNG; false with *error set.
  bool SaveScreenshot(const std::string& path, std::string* error);
  Rasterizer& rasterizer() { return raster_; }

 private:
  Rasterizer raster_;
  CameraRenderer cameraRenderer_;
  CanvasPainter canvasPainter_;
  FrameBuffer offscreen_;
  FrameBuffer frame_;
  std::vector<Camera*> cameras_;
  std::vector<Canvas*> canvases_;
};

}  // namespace engine
