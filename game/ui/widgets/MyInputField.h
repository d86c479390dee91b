#pragma once
// MyInputField: an input field that, when selected, puts the caret at the end
// of its text (selecting up to it) at the end of that frame's late update.

#include "engine/core/TypeName.h"
#include "engine/ui/InputField.h"

class MyInputField final : public engine::InputField {
  ENGINE_TYPE(MyInputField)

 public:
  MyInputField() = default;

  bool isSelected = false;

  void OnSelect(engine::BaseEventData& e) override;
  void LateUpdate() override;
};
