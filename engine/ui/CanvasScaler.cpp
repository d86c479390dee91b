/*
 * Chooses the scale factor and pixels per unit of the root canvas on the same object. Handle
 * pushes both into the Canvas, whose scale setter then refits its rectangle. It runs on enabling
 * and from the setters here, and the scaler is registered with the UiSystem while enabled.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::set_referenceResolution(Vector2 r) {
  // The tiny minimum keeps the later division by the reference away from zero.
  reference_ = {std::max(r.x, 0.00001f), std::max(r.y, 0.00001f)};
  Handle();
}

void CanvasScaler::set_matchWidthOrHeight(float m) {
  matchWidthOrHeight_ = Mathf::Clamp01(m);
  Handle();
}

float CanvasScaler::ComputeScaleFactor() const {
  switch (mode_) {
    case ScaleMode::ConstantPixelSize: return scaleFactor_;
    case ScaleMode::ScaleWithScreenSize: {
      float w = static_cast<float>(Screen::width());
      float h = static_cast<float>(Screen::height());
      float sx = w / reference_.x, sy = h / reference_.y;
      switch (match_) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // Interpolating in log space keeps a match of 0.5 symmetric: a screen
          // twice as wide and half as tall keeps scale 1.
          float logW = std::log2(sx), logH = std::log2(sy);
          // A match of 0 follows the width and 1 the height. With sx 2, sy 1 and match 0.5 the
          // result is about 1.41.
          return std::pow(2.0f, logW + (logH - logW) * matchWidthOrHeight_);
        }
        // The smaller ratio keeps the whole reference area on screen.
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
      }
      return 1;
    }
    case ScaleMode::ConstantPhysicalSize: {
      float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
      float target = 72;
      switch (physicalUnit) {
        case Unit::Centimeters: target = 2.54f; break;
        case Unit::Millimeters: target = 25.4f; break;
        case Unit::Inches: target = 1; break;
        case Unit::Points: target = 72; break;
        case Unit::Picas: target = 6; break;
      }
      // Pixels per chosen unit: 96 dpi in points gives 96 / 72, about 1.33.
      return dpi / target;
    }
  }
  return 1;
}

void CanvasScaler::Handle() {
  if (!isActiveAndEnabled()) return;
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  // World canvases are not fitted to the screen, so their scale is left alone.
  if (canvas->renderMode() == RenderMode::WorldSpace) {
    canvas->set_referencePixelsPerUnit(referencePixelsPerUnit_);
    return;
  }
  float ppu = referencePixelsPerUnit_;
  if (mode_ == ScaleMode::ConstantPhysicalSize) {
    float target = ComputeScaleFactor();
    float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
    // dpi / target recovers the units per inch, such as 72 for points.
    ppu = referencePixelsPerUnit_ * (dpi / target) / defaultSpriteDPI;
  }
  canvas->set_referencePixelsPerUnit(ppu);
  canvas->set_scaleFactor(ComputeScaleFactor());
}

void CanvasScaler::OnEnable() {
  UiSystem::Current().RegisterScaler(this);
  Handle();
}

void CanvasScaler::OnDisable() {
  if (UiSystem* ui = UiSystem::Find()) ui->UnregisterScaler(this);
  // Undoes the scaling; the pixels per unit keep their last value.
  if (Canvas* canvas = GetComponent<Canvas>()) canvas->set_scaleFactor(1);
}

}  // namespace engine
