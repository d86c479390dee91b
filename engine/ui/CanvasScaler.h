#pragma once
// CanvasScaler: sets the scale factor of the root canvas on its object from
// the screen. ScaleWithScreenSize scales a reference resolution to the screen:
// matching the width (match 0), the height (match 1) or in between on a
// logarithmic scale, or expanding/shrinking to fit both. The canvas then
// measures screen size / scale factor canvas units.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

namespace engine {

class Canvas;

class CanvasScaler final : public Behaviour {
  ENGINE_TYPE(CanvasScaler)

 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

  ScaleMode uiScaleMode() const { return mode_; }
  void set_uiScaleMode(ScaleMode m) {
    mode_ = m;
    Handle();
  }
  float scaleFactor() const { return scaleFactor_; }
  void set_scaleFactor(float s) {
    scaleFactor_ = s > 0.01f ? s : 0.01f;
    Handle();
  }
  Vector2 referenceResolution() const { return reference_; }
  // Components below 0.00001 are raised to it.
  void set_referenceResolution(Vector2 r);
  ScreenMatchMode screenMatchMode() const { return match_; }
  void set_screenMatchMode(ScreenMatchMode m) {
    match_ = m;
    Handle();
  }
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void set_matchWidthOrHeight(float m);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void set_referencePixelsPerUnit(float v) {
    referencePixelsPerUnit_ = v;
    Handle();
  }
  Unit physicalUnit = Unit::Points;
  float fallbackScreenDPI = 96;
  float defaultSpriteDPI = 96;

  // The scale factor the current screen gives.
  float ComputeScaleFactor() const;
  // Applies it to the canvas (the UI system does this every frame).
  void Handle();

  void OnEnable() override;
  void OnDisable() override;

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1;
  Vector2 reference_{800, 600};
  ScreenMatchMode match_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0;
  float referencePixelsPerUnit_ = 100;
};

}  // namespace engine
