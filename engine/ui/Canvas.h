#pragma once
// Canvas: the root of a UI tree. A screen-space canvas sizes and places its own
// RectTransform so that it covers the screen: in overlay mode in screen pixels
// (world units are pixels), in camera mode on a plane planeDistance in front of
// its camera. Its rectangle measures screen size / scaleFactor canvas units.
// A world-space canvas is placed like any object, and so is a camera canvas
// whose camera lies inside its own tree (it is sized and scaled only).

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Camera.h"

#include <string_view>

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
std::string_view RenderModeName(RenderMode mode);

class Canvas final : public Behaviour {
  ENGINE_TYPE(Canvas)

 public:
  RenderMode renderMode() const { return renderMode_; }
  void set_renderMode(RenderMode m);
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int order) { sortingOrder_ = order; }
  Camera* worldCamera() const { return camera_.get(); }
  void set_worldCamera(Camera* c);
  float planeDistance() const { return planeDistance_; }
  void set_planeDistance(float d);
  float scaleFactor() const { return scaleFactor_; }
  // Values at or below 0 are ignored.
  void set_scaleFactor(float s);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void set_referencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }
  bool overrideSorting = false;
  void set_overrideSorting(bool v) { overrideSorting = v; }
  bool pixelPerfect = false;
  void set_pixelPerfect(bool v) { pixelPerfect = v; }

  // A canvas with no enabled canvas above it.
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The camera pointer positions are interpreted with (null: screen pixels).
  Camera* eventCamera() const;
  RectTransform* rectTransform() const;

  // Fits the RectTransform to the screen for screen-space root canvases.
  void UpdatePlacement();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  Ref<Camera> camera_;
  float planeDistance_ = 100.0f;
  float scaleFactor_ = 1.0f;
  float referencePixelsPerUnit_ = 100.0f;
};

}  // namespace engine
