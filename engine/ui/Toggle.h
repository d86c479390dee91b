#pragma once
// Toggle: an on/off control. Clicking flips it; in a ToggleGroup turning one
// on turns the others off, and the last one on stays on unless the group
// allows switching off. Its graphic (the check mark) shows only while on.

#include "engine/core/TypeName.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

#include <vector>

namespace engine {

class ToggleGroup;

class Toggle final : public Selectable, public PointerClickHandler, public SubmitHandler {
  ENGINE_TYPE(Toggle)

 public:
  Toggle() = default;

  bool isOn() const { return isOn_; }
  void set_isOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const;
  void set_group(ToggleGroup* g);
  Graphic* graphic() const { return graphic_.get(); }
  void set_graphic(Graphic* g);
  Signal<bool> onValueChanged;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  Ref<Behaviour> group_;  // a ToggleGroup
  Ref<Graphic> graphic_;
};

}  // namespace engine
