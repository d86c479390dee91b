/*
 * Holds the text and its selection and applies edits to them. Changes to the text go through
 * Assign, which cleans the value, clamps the selection, refreshes the label and then notifies.
 * Select, click and submit events give focus; deselecting, disabling or submitting while focused
 * takes it away and raises onEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

#include <algorithm>

namespace engine {

int InputField::length() const { return static_cast<int>(TextGenerator::Decode(text_).size()); }

// The length itself is allowed: it is the caret place after the last character.
int InputField::Clamp(int p) const { return std::clamp(p, 0, length()); }

void InputField::Assign(std::string value, bool notify) {
  std::u32string chars = TextGenerator::Decode(value);
  // Line breaks go before the cut, so they do not use up the limit.
  if (lineType == LineType::SingleLine) std::erase_if(chars, [](char32_t c) { return c == '\n' || c == '\r'; });
  if (limit_ > 0 && static_cast<int>(chars.size()) > limit_) chars.resize(limit_);
  std::string clean = TextGenerator::Encode(chars);
  // Compared after cleaning, so input that differs only in removed characters raises no event.
  if (clean == text_) return;
  text_ = std::move(clean);
  anchor_ = Clamp(anchor_);
  focus_ = Clamp(focus_);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::set_text(std::string value) { Assign(std::move(value), true); }

void InputField::SetTextWithoutNotify(std::string value) { Assign(std::move(value), false); }

void InputField::set_characterLimit(int v) {
  limit_ = std::max(v, 0);
  // Reassigning the current text cuts it to the new limit; 0 means no limit.
  Assign(text_, true);
}

void InputField::set_textComponent(Text* t) {
  textComponent_ = t;
  UpdateLabel();
}

void InputField::set_placeholder(Graphic* g) {
  placeholder_ = g;
  UpdateLabel();
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent_.get()) t->set_text(text_);
  if (Graphic* p = placeholder_.get()) p->set_enabled(text_.empty());
}

void InputField::set_caretPosition(int p) { focus_ = anchor_ = Clamp(p); }

void InputField::set_selectionAnchorPosition(int p) { anchor_ = Clamp(p); }

void InputField::set_selectionFocusPosition(int p) { focus_ = Clamp(p); }

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  // Only gaining focus selects everything, so a click on a focused field keeps the selection.
  if (!focused_) {
    focused_ = true;
    SelectAll();
  }
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a handler that deactivates again returns at once.
  focused_ = false;
  anchor_ = focus_;
  onEndEdit.Invoke(text_);
}

void InputField::MoveTextEnd(bool shift) {
  focus_ = length();
  if (!shift) anchor_ = focus_;
}

void InputField::MoveTextStart(bool shift) {
  focus_ = 0;
  if (!shift) anchor_ = focus_;
}

void InputField::SelectAll() {
  anchor_ = 0;
  focus_ = length();
}

// Edits a decoded copy and assigns it once at the end, so onValueChanged is raised by this call at
// most once however much was typed.
void InputField::ProcessText(const std::string& typed) {
  if (!focused_ || readOnly) return;
  std::u32string chars = TextGenerator::Decode(text_);
  for (char32_t c : TextGenerator::Decode(typed)) {
    int lo = std::min(anchor_, focus_), hi = std::max(anchor_, focus_);
    if (c == '\b') {
      // Without a selection the range grows one character to the left; at position 0 it stays
      // empty.
      if (lo == hi && lo > 0) --lo;
      chars.erase(lo, hi - lo);
      anchor_ = focus_ = lo;
      continue;
    }
    if ((c == '\n' || c == '\r') && lineType != LineType::MultiLineNewline) {
      // Sends the working copy, since text_ does not yet hold this call's edits.
      onSubmit.Invoke(TextGenerator::Encode(chars));
      continue;
    }
    // Selected characters count as freed: with limit 5, five characters and two selected, 3 remain
    // and the new one fits.
    if (limit_ > 0 && static_cast<int>(chars.size()) - (hi - lo) >= limit_) continue;
    chars.replace(lo, hi - lo, 1, c);
    anchor_ = focus_ = lo + 1;
  }
  // Handlers run inside Assign and may move the selection or shorten the text, so the positions
  // are put back and clamped again.
  int keepA = anchor_, keepF = focus_;
  Assign(TextGenerator::Encode(chars), true);
  anchor_ = Clamp(keepA);
  focus_ = Clamp(keepF);
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSubmit(BaseEventData&) {
  if (focused_) {
    onSubmit.Invoke(text_);
    DeactivateInputField();
  } else {
    ActivateInputField();
  }
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace engine
