/*
 * Flips an on/off value on click or submit, and keeps it in step with a group, a graphic's alpha
 * and listeners. Value changes go through Set, which may refuse one on the group's behalf. Group
 * membership follows enabling: OnEnable registers the toggle and OnDisable removes it.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/CanvasMesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

ToggleGroup* Toggle::group() const { return static_cast<ToggleGroup*>(group_.get()); }

void Toggle::set_group(ToggleGroup* g) {
  if (group() == g) return;
  // Must run before group_ changes, because group() reads it.
  if (ToggleGroup* old = group()) old->UnregisterToggle(this);
  group_ = Ref<Behaviour>(g);
  // A disabled toggle registers later, in OnEnable.
  if (g && isActiveAndEnabled()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::set_graphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group();
  if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff) {
    // The last toggle on in a group that forbids switching off stays on.
    bool otherOn = false;
    for (Toggle* t : g->ActiveToggles())
      if (t != this) otherOn = true;
    if (!otherOn) return;
  }
  // Stored before the group and listeners hear of it, so isOn() already gives the new value in
  // their callbacks.
  isOn_ = on;
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  Graphic* g = graphic_.get();
  if (!g || !g->gameObject()) return;
  g->canvasMesh()->SetAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) set_isOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (IsInteractable()) set_isOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group()) g->UnregisterToggle(this);
}

}  // namespace engine
