/*
 * Composes a frame by collecting the active cameras and root canvases, then painting in passes:
 * cameras with a texture target, screen cameras, and canvases without a camera. Both camera passes
 * go through one lambda that draws the scene and then the canvases seen through that camera. The
 * lists and buffers are members, reused from frame to frame.
 */
#include "engine/ui/FramePainter.h"

#include "engine/core/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {

void FramePainter::Paint(FrameBuffer& frame) {
  if (frame.width() != Screen::width() || frame.height() != Screen::height())
    frame.Resize(Screen::width(), Screen::height());
  frame.Clear(Color32(0, 0, 0, 255));

  cameras_ = Camera::allCameras();
  std::erase_if(cameras_, [](Camera* c) { return !c->isActiveAndEnabled(); });
  // A stable sort keeps cameras of equal depth in the order allCameras gave, so their overlap does
  // not flicker.
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  canvases_.clear();
  if (UiSystem* ui = UiSystem::Find()) canvases_ = ui->RootCanvasesInDrawOrder();
  auto seenThrough = [](Canvas* canvas) -> Camera* {
    if (canvas->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
    // May be null for a canvas that is not an overlay; such a canvas is then painted in the last
    // pass, like an overlay.
    return canvas->eventCamera();
  };
  auto paintCamera = [&](Camera* camera, FrameBuffer& target) {
    cameraRenderer_.Render(*camera, target, raster_);
    for (Canvas* canvas : canvases_)
      if (seenThrough(canvas) == camera) canvasPainter_.Paint(*canvas, camera, target, raster_);
  };

  for (Camera* camera : cameras_) {
    RenderTexture* rt = camera->targetTexture();
    if (!rt || !rt->IsCreated()) continue;
    offscreen_.Resize(rt->width(), rt->height());
    if (offscreen_.pixels().size() != rt->pixels().size()) continue;
    // The texture's present contents are copied in first, so the camera draws over them, and the
    // result is copied back.
    offscreen_.pixels() = rt->pixels();
    paintCamera(camera, offscreen_);
    rt->pixels() = offscreen_.pixels();
  }
  for (Camera* camera : cameras_)
    if (!camera->targetTexture()) paintCamera(camera, frame);
  for (Canvas* canvas : canvases_)
    if (!seenThrough(canvas)) canvasPainter_.Paint(*canvas, nullptr, frame, raster_);
  // The draws read the scene's textures: finish them while those still stand.
  raster_.Flush();
}

bool FramePainter::SaveScreenshot(const std::string& path, std::string* error) {
  // Repaints the scene into a buffer of its own instead of reading back an earlier frame.
  Paint(frame_);
  return frame_.SavePng(path, error);
}

}  // namespace engine
