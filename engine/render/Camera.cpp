/*
 * Converts points between world, viewport and screen, and builds the matching matrices. World and
 * viewport points meet in an unscaled camera-local space, and the screen conversions add the pixel
 * rect on top, passing z through unchanged. Enabling and disabling cameras maintains one
 * process-wide list, which the static lookups read.
 */
#include "engine/render/Camera.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Built on first use, so it does not depend on the order of static initialisation. It holds plain
// pointers without owning them, so a camera must leave through OnDisable before it is destroyed.
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

std::string_view CameraClearFlagsName(CameraClearFlags flags) {
  switch (flags) {
    case CameraClearFlags::Skybox: return "Skybox";
    case CameraClearFlags::SolidColor: return "SolidColor";
    case CameraClearFlags::Depth: return "Depth";
    case CameraClearFlags::Nothing: return "Nothing";
  }
  return "Skybox";
}

int Camera::pixelWidth() const {
  int w = target_ ? target_->width() : Screen::width();
  return static_cast<int>(std::lround(w * rect.width));
}

int Camera::pixelHeight() const {
  int h = target_ ? target_->height() : Screen::height();
  return static_cast<int>(std::lround(h * rect.height));
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(target_ ? target_->width() : Screen::width());
  float h = static_cast<float>(target_ ? target_->height() : Screen::height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  // An empty view has no ratio, so 1 stands in and the division by zero is avoided.
  int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / h : 1.0f;
}

// Camera local space: x right, y up, z forward, unscaled.
Vector3 Camera::ToCameraLocal(Vector3 world) const {
  const Transform* t = transform();
  return Quaternion::Inverse(t->rotation()) * (world - t->position());
}

Vector3 Camera::FromCameraLocal(Vector3 local) const {
  const Transform* t = transform();
  return t->position() + t->rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 local = ToCameraLocal(world);
  float halfH, halfW;
  if (orthographic) {
    halfH = orthographicSize;
  } else {
    // Keeps the division below away from zero for points level with the camera. Farther behind, z
    // stays negative, which mirrors x and y, so callers must check the sign of the returned z.
    // With a 90 degree view, a point at y 5, z 10 has halfH 10 and lands at 0.75.
    float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
    halfH = z * std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  }
  halfW = halfH * aspect();
  float vx = halfW != 0 ? local.x / halfW * 0.5f + 0.5f : 0.5f;
  float vy = halfH != 0 ? local.y / halfH * 0.5f + 0.5f : 0.5f;
  return {vx, vy, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // Undoes WorldToViewportPoint: with a 90 degree view, viewport y 0.75 at z 10 gives (0.75 - 0.5)
  // * 2 * 10 = 5. In perspective, z 0 collapses every x and y onto the camera's position.
  float halfH = orthographic ? orthographicSize : viewport.z * std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  float halfW = halfH * aspect();
  Vector3 local{(viewport.x - 0.5f) * 2.0f * halfW, (viewport.y - 0.5f) * 2.0f * halfH, viewport.z};
  return FromCameraLocal(local);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect r = pixelRect();
  return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

void Camera::ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
  origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) {
    direction = transform()->rotation() * Vector3::forward();
  } else {
    // Perspective rays fan out from the camera's position, so this needs a positive nearClipPlane:
    // at 0 the origin would coincide with that position and leave no direction.
    direction = (origin - transform()->position()).normalized();
  }
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  Matrix4x4 view = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
  Matrix4x4 flip;
  // Turns forward from +z to -z, so a point 5 units ahead gets z -5.
  flip.m[2][2] = -1;
  return flip * view;
}

Camera* Camera::main() {
  // The list is in enabling order, so a camera that is disabled and enabled again moves behind the
  // others and another tagged one may win.
  for (Camera* c : Enabled())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() { std::erase(Enabled(), this); }

}  // namespace engine
