/*
 * Records the selection in a flag and moves the caret after the base late update.
 */
#include "game/ui/widgets/MyInputField.h"

void MyInputField::OnSelect(engine::BaseEventData& e) {
  engine::InputField::OnSelect(e);
  isSelected = true;
}

void MyInputField::LateUpdate() {
  engine::InputField::LateUpdate();
  if (!isSelected) return;
  MoveTextEnd(true);
  isSelected = false;
}
