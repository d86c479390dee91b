#pragma once
// What event handlers receive. Object fields are weak handles: an object
// destroyed between two events reads as null.

#include "engine/core/GameObject.h"
#include "engine/core/Vector.h"
#include "engine/ui/UiInput.h"

#include <vector>

namespace engine {

class EventSystem;
class Graphic;

// One graphic hit by a pointer ray.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  float distance = 0;
  int depth = 0;         // draw position within its canvas
  int sortingOrder = 0;  // of its root canvas
  Vector2 screenPosition;
  Vector3 worldPosition;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system) : eventSystem(system) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem;
  // A handler that consumed the event marks it used.
  bool used = false;
  void Use() { used = true; }
  GameObject* selectedObject() const;
};

class PointerEventData final : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;

  int pointerId = 0;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  RaycastResult pointerCurrentRaycast;  // what is under the pointer now
  RaycastResult pointerPressRaycast;    // what was under it at the press
  Ref<GameObject> pointerEnter;         // the object the pointer is over
  Ref<GameObject> pointerPress;         // the object that took the press
  Ref<GameObject> rawPointerPress;      // the object hit at the press
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;  // the object being dragged
  std::vector<Ref<GameObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  // Handlers of initialise-potential-drag may clear it to drag at once.
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;

  // The object under the pointer (null when none).
  GameObject* hoverObject() const { return pointerCurrentRaycast.gameObject.get(); }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

class AxisEventData final : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  MoveDirection moveDir = MoveDirection::None;
  Vector2 moveVector;
};

}  // namespace engine
