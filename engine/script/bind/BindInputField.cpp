/*
 * Exposes InputField to scripts as a Selectable with its text, caret, selection and focus calls,
 * and three events. The events are handed out through EventOf, which wraps the C++ event members
 * for scripts.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace engine::script {

void BindInputField(ScriptVM& vm) {
  using F = InputField;
  // A handler of onValueChanged that corrects the text should call SetTextWithoutNotify, since
  // writing the text property fires the event again. lineType and readOnly are plain fields, so
  // changing them runs no setter. isFocused has no setter; ActivateInputField and
  // DeactivateInputField are the calls offered instead. The event properties are read-only too,
  // and the label given to EventOf is a hand-written string that must be kept in step with the
  // member's name.
  vm.Class<F>("Engine.InputField")
      .Doc("An editable UI text; onValueChanged on edits, onSubmit and onEndEdit when done.")
      .Base<Selectable>()
      .Property("text", &F::text, &F::set_text)
      .Doc("Setting it fires onValueChanged.")
      .Method("SetTextWithoutNotify", &F::SetTextWithoutNotify)
      .Property("characterLimit", &F::characterLimit, &F::set_characterLimit)
      .Field("lineType", &F::lineType)
      .Field("readOnly", &F::readOnly)
      .Property("textComponent", &F::textComponent, &F::set_textComponent)
      .Property("placeholder", &F::placeholder, &F::set_placeholder)
      .Property("caretPosition", &F::caretPosition, &F::set_caretPosition)
      .Doc("Character index of the caret.")
      .Property("selectionAnchorPosition", &F::selectionAnchorPosition, &F::set_selectionAnchorPosition)
      .Property("selectionFocusPosition", &F::selectionFocusPosition, &F::set_selectionFocusPosition)
      .Property("isFocused", &F::isFocused)
      .Method("ActivateInputField", &F::ActivateInputField)
      .Method("DeactivateInputField", &F::DeactivateInputField)
      .Method("MoveTextEnd", &F::MoveTextEnd)
      .Method("MoveTextStart", &F::MoveTextStart)
      .Method("SelectAll", &F::SelectAll)
      .Property("onValueChanged", [](F& f) { return EventOf<&F::onValueChanged>::Of(f, "InputField.onValueChanged"); })
      .Property("onEndEdit", [](F& f) { return EventOf<&F::onEndEdit>::Of(f, "InputField.onEndEdit"); })
      .Property("onSubmit", [](F& f) { return EventOf<&F::onSubmit>::Of(f, "InputField.onSubmit"); });
  vm.Enum<F::LineType>("Engine.InputField.LineType")
      .Value("SingleLine", F::LineType::SingleLine)
      .Value("MultiLineSubmit", F::LineType::MultiLineSubmit)
      .Value("MultiLineNewline", F::LineType::MultiLineNewline);
}

}  // namespace engine::script
