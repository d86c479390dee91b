/*
 * Wraps each input call in a UiInputEvent and hands it to the current UiSystem's queue; nothing is
 * dispatched here. UiSystem::ProcessInput later drains the queue in order and updates the pointer
 * fields that the getters read. A getter called right after PointerDown therefore still gives the
 * old state.
 */
#include "engine/ui/UiInput.h"

#include "engine/ui/UiSystem.h"

namespace engine {
namespace {
void Queue(UiInputEvent::Kind kind, Vector2 position, int pointerId) {
  UiInputEvent e;
  e.kind = kind;
  e.position = position;
  e.pointerId = pointerId;
  UiSystem::Current().QueueInput(e);
}
}  // namespace

void UiInput::PointerDown(Vector2 position, int pointerId) { Queue(UiInputEvent::Kind::Down, position, pointerId); }
void UiInput::PointerMove(Vector2 position, int pointerId) { Queue(UiInputEvent::Kind::Move, position, pointerId); }
void UiInput::PointerUp(Vector2 position, int pointerId) { Queue(UiInputEvent::Kind::Up, position, pointerId); }

void UiInput::Scroll(Vector2 position, Vector2 delta) {
  UiInputEvent e;
  e.kind = UiInputEvent::Kind::Scroll;
  // The polled pointer position stays as it was, since ProcessInput copies positions only from
  // Down, Move and Up.
  e.position = position;
  e.scrollDelta = delta;
  e.pointerId = -1;
  UiSystem::Current().QueueInput(e);
}

void UiInput::Navigate(MoveDirection direction) {
  UiInputEvent e;
  e.kind = UiInputEvent::Kind::Navigate;
  e.direction = direction;
  UiSystem::Current().QueueInput(e);
}

void UiInput::Submit() { Queue(UiInputEvent::Kind::Submit, {}, 0); }
void UiInput::Cancel() { Queue(UiInputEvent::Kind::Cancel, {}, 0); }

void UiInput::Text(std::string utf8) {
  UiInputEvent e;
  e.kind = UiInputEvent::Kind::Text;
  e.text = std::move(utf8);
  UiSystem::Current().QueueInput(e);
}

// A Down followed by an Up in one frame leaves both flags true and pointerHeld false.
bool UiInput::pointerDownThisFrame() { return UiSystem::Current().downThisFrame; }
bool UiInput::pointerUpThisFrame() { return UiSystem::Current().upThisFrame; }
bool UiInput::pointerHeld() { return UiSystem::Current().held; }
Vector2 UiInput::pointerPosition() { return UiSystem::Current().position; }

}  // namespace engine
