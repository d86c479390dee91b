/*
 * Turns pointer, selection and enabling events into one visual state and pushes the matching tint
 * to the target graphic's canvas mesh. Handlers change flags and then call UpdateVisuals, which
 * derives the state afresh through currentState, so the state itself is never stored. Pressing
 * also asks the event system for the selection, while selected_ changes in OnSelect and
 * OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::set_interactable(bool v) {
  if (v == interactable_) return;
  interactable_ = v;
  if (!v) {
    pointerDown_ = false;
    if (selected_)
      if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
  }
  UpdateVisuals();
}

bool Selectable::IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

Graphic* Selectable::targetGraphic() const {
  // Once a target was set, even to null, the lookup on the own object stops, so setting null turns
  // tinting off.
  if (targetSet_) return target_.get();
  return GetComponent<Graphic>();
}

void Selectable::set_targetGraphic(Graphic* g) {
  target_ = g;
  targetSet_ = true;
  UpdateVisuals();
}

Selectable::State Selectable::currentState() const {
  // The order is the priority: a control that is both selected and hovered reports Selected, and a
  // press overrides both.
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_) return State::Pressed;
  if (selected_) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::UpdateVisuals() {
  Graphic* g = targetGraphic();
  if (!g || !g->gameObject()) return;
  Color tint = colors.normalColor;
  switch (currentState()) {
    case State::Normal: tint = colors.normalColor; break;
    case State::Highlighted: tint = colors.highlightedColor; break;
    case State::Pressed: tint = colors.pressedColor; break;
    case State::Selected: tint = colors.selectedColor; break;
    case State::Disabled: tint = colors.disabledColor; break;
  }
  g->canvasMesh()->SetColor(tint);
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // Does nothing while the event system is in the middle of a selection change, so handlers cannot
  // nest one.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  Select();
  pointerDown_ = true;
  UpdateVisuals();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  UpdateVisuals();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  // Recorded even when not interactable, so a control made interactable again under the pointer
  // can show Highlighted at once.
  pointerInside_ = true;
  UpdateVisuals();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  UpdateVisuals();
}

void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  UpdateVisuals();
}

void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  UpdateVisuals();
}

void Selectable::OnEnable() { UpdateVisuals(); }

void Selectable::OnDisable() {
  pointerDown_ = false;
  pointerInside_ = false;
  UpdateVisuals();
}

}  // namespace engine
