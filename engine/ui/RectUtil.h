#pragma once
// Screen-space questions about UI rectangles. A null camera means screen
// pixels are world units (overlay canvases): the pointer ray runs along +z.

#include "engine/core/Vector.h"

namespace engine {

class Camera;
class GameObject;
class RectTransform;

class RectUtil {
 public:
  // Where the pointer ray through screenPoint meets the rectangle's plane, in
  // the rectangle's local space; false when the ray runs parallel to it.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screenPoint, const Camera* cam,
                                                 Vector2& local);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vector2 screenPoint, const Camera* cam,
                                                 Vector3& world);
  // Whether screenPoint lies in the rectangle shrunk by padding (left, bottom,
  // right, top); the rectangle's left and bottom edges count as inside.
  static bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint, const Camera* cam,
                                           Vector4 padding = {});
  static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
  // The camera pointer positions over go are seen through: its root canvas's
  // event camera (null for overlay canvases or outside any canvas).
  static Camera* EventCameraFor(const GameObject* go);
};

}  // namespace engine
