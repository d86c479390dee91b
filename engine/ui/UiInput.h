#pragma once
// UiInput: how the host and tests feed pointer and navigation input to the UI.
// Injected events are queued and handled at the start of the next frame
// (before Start and Update): the event system dispatches them, and the frame's
// pointer state below answers components that poll it during that frame.
// Screen positions are in pixels from the bottom-left corner. Typed text
// (UTF-8; "\b" deletes backwards) goes to the selected input field.

#include "engine/core/Vector.h"

#include <string>

namespace engine {

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct UiInputEvent {
  enum class Kind { Down, Move, Up, Scroll, Navigate, Submit, Cancel, Text };
  Kind kind = Kind::Move;
  int pointerId = 0;
  Vector2 position;
  Vector2 scrollDelta;
  MoveDirection direction = MoveDirection::None;
  std::string text;
};

class UiInput {
 public:
  static void PointerDown(Vector2 position, int pointerId = 0);
  static void PointerMove(Vector2 position, int pointerId = 0);
  static void PointerUp(Vector2 position, int pointerId = 0);
  static void Scroll(Vector2 position, Vector2 delta);
  static void Navigate(MoveDirection direction);
  static void Submit();
  static void Cancel();
  static void Text(std::string utf8);

  // State of the current frame, for components that poll input. Pointer 0
  // stands for the primary mouse button or the first touch.
  static bool pointerDownThisFrame();
  static bool pointerUpThisFrame();
  static bool pointerHeld();
  static Vector2 pointerPosition();
};

}  // namespace engine
