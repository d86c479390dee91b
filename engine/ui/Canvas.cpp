/*
 * Keeps a screen-space root canvas fitted to the screen or to its camera's view. UpdatePlacement
 * does the fitting and is rerun when the mode, camera, plane distance, scale or parent changes,
 * and on enabling. Nested and world-space canvases pass through it untouched. Enabled canvases are
 * registered with the UiSystem.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace engine {

std::string_view RenderModeName(RenderMode mode) {
  switch (mode) {
    case RenderMode::ScreenSpaceOverlay: return "ScreenSpaceOverlay";
    case RenderMode::ScreenSpaceCamera: return "ScreenSpaceCamera";
    case RenderMode::WorldSpace: return "WorldSpace";
  }
  return "ScreenSpaceOverlay";
}

void Canvas::set_renderMode(RenderMode m) {
  renderMode_ = m;
  UpdatePlacement();
}

void Canvas::set_worldCamera(Camera* c) {
  camera_ = c;
  UpdatePlacement();
}

void Canvas::set_planeDistance(float d) {
  planeDistance_ = d;
  UpdatePlacement();
}

void Canvas::set_scaleFactor(float s) {
  // UpdatePlacement divides by the scale, so it must stay above 0.
  if (s <= 0 || s == scaleFactor_) return;
  scaleFactor_ = s;
  UpdatePlacement();
}

// Disabled canvases above do not count, so the answer can change when an ancestor is switched on
// or off. A canvas without an object counts as root.
bool Canvas::isRootCanvas() const {
  GameObject* go = gameObject();
  if (!go) return true;
  for (GameObject* p = go->parent(); p; p = p->parent()) {
    if (Canvas* c = p->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  }
  return true;
}

Canvas* Canvas::rootCanvas() {
  // The walk goes on to the top, so the outermost enabled canvas wins; with none above, it is this
  // one. Requires an attached object.
  Canvas* root = this;
  for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
    if (Canvas* c = p->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  }
  return root;
}

Camera* Canvas::eventCamera() const {
  switch (renderMode_) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return camera_.get();
    // Only world space falls back to the main camera; camera mode without a camera gives null, and
    // UpdatePlacement likewise treats it as overlay.
    case RenderMode::WorldSpace: return camera_ ? camera_.get() : Camera::main();
  }
  return nullptr;
}

RectTransform* Canvas::rectTransform() const {
  Transform* t = transform();
  return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
}

void Canvas::UpdatePlacement() {
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy() || renderMode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Camera* cam = renderMode_ == RenderMode::ScreenSpaceCamera ? camera_.get() : nullptr;
  float w = cam ? static_cast<float>(cam->pixelWidth()) : static_cast<float>(Screen::width());
  float h = cam ? static_cast<float>(cam->pixelHeight()) : static_cast<float>(Screen::height());
  float s = scaleFactor_;
  // A 1920 x 1080 screen at scale 2 measures 960 x 540 canvas units.
  Vector2 size{w / s, h / s};
  // With both anchors on one point the parent adds nothing to the size, so sizeDelta is the size
  // itself.
  if (rt->anchorMin() != Vector2(0, 0)) rt->set_anchorMin({0, 0});
  if (rt->anchorMax() != Vector2(0, 0)) rt->set_anchorMax({0, 0});
  if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->set_pivot({0.5f, 0.5f});
  if (rt->sizeDelta() != size) rt->set_sizeDelta(size);
  Vector3 position;
  Quaternion rotation;
  float scale = s;
  if (cam) {
    Transform* ct = cam->transform();
    rotation = ct->rotation();
    position = ct->position() + rotation * Vector3(0, 0, planeDistance_);
    // Height of the camera's view at the canvas plane, in world units.
    float worldHeight = cam->orthographic ? 2.0f * cam->orthographicSize
                                          : 2.0f * planeDistance_ * std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f);
    // Makes the canvas height fill that view: orthographic size 5, h 1000 and s 2 give 500 units
    // at scale 0.02, which is 10 world units.
    scale = h > 0 ? worldHeight * s / h : 1.0f;
  } else {
    // The pivot is the centre, so half the screen size puts the lower left corner at the origin.
    position = {w * 0.5f, h * 0.5f, 0};
  }
  Vector3 scale3{scale, scale, scale};
  if (rt->localScale() != scale3) rt->set_localScale(scale3);
  // A camera inside the canvas's own tree would move along with the canvas,
  // so such a canvas stays where the scene placed it.
  if (cam && cam->transform()->IsChildOf(rt)) return;
  if (!(rt->rotation() == rotation)) rt->set_rotation(rotation);
  if (rt->position() != position) rt->set_position(position);
}

// Fitting needs a RectTransform; UpdatePlacement returns early without one.
void Canvas::Awake() { EnsureRectTransform(gameObject()); }

void Canvas::OnEnable() {
  UiSystem::Current().RegisterCanvas(this);
  UpdatePlacement();
}

void Canvas::OnDisable() {
  // Find may give null, and then there is nothing to unregister from.
  if (UiSystem* ui = UiSystem::Find()) ui->UnregisterCanvas(this);
}

// A new parent can turn a root canvas into a nested one or back.
void Canvas::OnTransformParentChanged() { UpdatePlacement(); }

}  // namespace engine
