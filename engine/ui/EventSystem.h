#pragma once
// EventSystem: turns injected input (UiInput) into UI events. A pointer ray is
// cast against the graphics of every enabled canvas, topmost first; the
// object under the pointer gets enter/exit, the pressed one down/up/click, and
// a press that moves at least pixelDragThreshold pixels becomes a drag
// (initialise-potential-drag at the press, then begin-drag, drag, end-drag and
// drop on release). Pointer ids below 0 are mice (hover without a press);
// others are touches, which enter at the press and exit at the release. The
// selected object gets update-selected every frame and the navigation events.
// The most recently enabled event system is the current one.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UiInput.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

class EventSystem final : public Behaviour {
  ENGINE_TYPE(EventSystem)

 public:
  static EventSystem* current();

  int pixelDragThreshold = 10;
  void set_pixelDragThreshold(int v) { pixelDragThreshold = v; }
  bool sendNavigationEvents = true;
  void set_sendNavigationEvents(bool v) { sendNavigationEvents = v; }

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
  void set_firstSelectedGameObject(GameObject* go) { firstSelected_ = go; }
  // Deselects the current object and selects go (null: nothing). Ignored while
  // a selection change is being delivered.
  void SetSelectedGameObject(GameObject* go);
  bool alreadySelecting() const { return selecting_; }

  // Every graphic hit at screenPosition, topmost first.
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out) const;
  // Whether the pointer is over a UI object.
  bool IsPointerOverGameObject(int pointerId = 0) const;
  // The pointer's event data, or null before its first event.
  PointerEventData* GetPointerData(int pointerId) const;

  // Handles one input event (the UI system calls this at the start of a frame).
  void Process(const UiInputEvent& e);
  // Per-frame work after the frame's input: update-selected.
  void Tick();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  PointerEventData& Pointer(int id);
  void Raycast(PointerEventData& p);
  void HandleEnterExit(PointerEventData& p, GameObject* target);
  void ProcessMove(PointerEventData& p);
  void ProcessDrag(PointerEventData& p);
  void ProcessDown(PointerEventData& p);
  void ProcessUp(PointerEventData& p);

  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
  Ref<GameObject> selected_;
  Ref<GameObject> firstSelected_;
  bool selecting_ = false;
};

}  // namespace engine
