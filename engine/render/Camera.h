#pragma once
// Camera: looks along its object's forward axis (+z) and maps the world to the
// screen. Screen points are in pixels from the bottom-left corner of the
// camera's pixel rect, with z the distance in front of the camera in world
// units; viewport points are the same in 0..1. The pixel size is the target
// texture's when there is one, else the screen's.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/RenderTexture.h"

#include <string_view>
#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
std::string_view CameraClearFlagsName(CameraClearFlags flags);

class Camera final : public Behaviour {
  ENGINE_TYPE(Camera)

 public:
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;  // cameras draw in increasing depth
  int cullingMask = -1;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor = Color(0, 0, 0, 0);
  Rect rect = Rect(0, 0, 1, 1);  // normalised viewport rect

  RenderTexture* targetTexture() const { return target_.get(); }
  void set_targetTexture(RenderTexture* t) { target_ = t; }

  // Setters for scene files.
  void set_orthographic(bool v) { orthographic = v; }
  void set_orthographicSize(float v) { orthographicSize = v; }
  void set_fieldOfView(float v) { fieldOfView = v; }
  void set_depth(float v) { depth = v; }
  void set_cullingMask(int v) { cullingMask = v; }
  void set_clearFlags(CameraClearFlags v) { clearFlags = v; }
  void set_backgroundColor(Color c) { backgroundColor = c; }
  void set_nearClipPlane(float v) { nearClipPlane = v; }
  void set_farClipPlane(float v) { farClipPlane = v; }

  int pixelWidth() const;
  int pixelHeight() const;
  Rect pixelRect() const;
  float aspect() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // The ray through a screen point: its origin on the near plane and its unit
  // direction into the scene.
  void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;

  Matrix4x4 projectionMatrix() const;
  // World to camera space, camera space looking along -z.
  Matrix4x4 worldToCameraMatrix() const;

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // Enabled cameras, in the order they were enabled.
  static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector3 ToCameraLocal(Vector3 world) const;
  Vector3 FromCameraLocal(Vector3 local) const;
  Ref<RenderTexture> target_;
};

}  // namespace engine
