#pragma once
// Button: raises onClick when clicked (pressed and released over it) or
// submitted while interactable.

#include "engine/core/TypeName.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace engine {

class Button final : public Selectable, public PointerClickHandler, public SubmitHandler {
  ENGINE_TYPE(Button)

 public:
  Button() = default;
  Signal<> onClick;
  // Clicks the button as a pointer would (nothing while not interactable).
  void Press();

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
};

}  // namespace engine
