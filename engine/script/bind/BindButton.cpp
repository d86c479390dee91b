/*
 * Registers the UI button on top of Selectable, with onClick handed to scripts as an event object
 * that EventOf makes for that button, and Press to trigger a click from code.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/ui/Button.h"

namespace engine::script {

void BindButton(ScriptVM& vm) {
  vm.Class<Button>("Engine.Button")
      .Doc("A UI button; onClick fires when it is clicked or submitted.")
      .Base<Selectable>()
      .Property("onClick", [](Button& b) { return EventOf<&Button::onClick>::Of(b, "Button.onClick"); })
      .Method("Press", &Button::Press)
      .Doc("Clicks the button as a pointer would (nothing while not interactable).");
}

}  // namespace engine::script
