#pragma once
// InputField: editable single- or multi-line text. Selecting it focuses it;
// typed text (ProcessText, from the host's keyboard or a test) replaces the
// selection at the caret. Positions count characters (code points); the
// selection runs from the anchor to the focus position, the caret sits at the
// focus. Deselecting ends the edit (onEndEdit).

#include "engine/core/TypeName.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {

class Text;

class InputField : public Selectable, public UpdateSelectedHandler, public PointerClickHandler, public SubmitHandler {
  ENGINE_TYPE(InputField)

 public:
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

  InputField() = default;

  const std::string& text() const { return text_; }
  // Cut to characterLimit; line breaks dropped on single-line fields.
  void set_text(std::string value);
  void SetTextWithoutNotify(std::string value);
  int characterLimit() const { return limit_; }
  void set_characterLimit(int v);
  LineType lineType = LineType::SingleLine;
  void set_lineType(LineType t) { lineType = t; }
  bool readOnly = false;
  Text* textComponent() const { return textComponent_.get(); }
  void set_textComponent(Text* t);
  Graphic* placeholder() const { return placeholder_.get(); }
  void set_placeholder(Graphic* g);

  int caretPosition() const { return focus_; }
  void set_caretPosition(int p);
  int selectionAnchorPosition() const { return anchor_; }
  void set_selectionAnchorPosition(int p);
  int selectionFocusPosition() const { return focus_; }
  void set_selectionFocusPosition(int p);
  bool isFocused() const { return focused_; }

  void ActivateInputField();
  void DeactivateInputField();
  // Caret to the end (or start); with shift the selection grows to it.
  void MoveTextEnd(bool shift);
  void MoveTextStart(bool shift);
  void SelectAll();
  // Types text at the caret while focused; "\b" deletes backwards.
  void ProcessText(const std::string& typed);

  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;
  Signal<const std::string&> onSubmit;

  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override { (void)e; }
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnDisable() override;

 protected:
  int length() const;

 private:
  void Assign(std::string value, bool notify);
  void UpdateLabel();
  int Clamp(int p) const;

  std::string text_;
  int limit_ = 0;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  int anchor_ = 0;
  int focus_ = 0;
  bool focused_ = false;
};

}  // namespace engine
