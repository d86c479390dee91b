#include "engine/core/Application.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/UiInput.h"

namespace engine::script {

// The pointer state of the current frame, as the hosts and tests feed it
// (pointer 0: the primary mouse button or the first touch).
void BindInput(ScriptVM& vm) {
  vm.Class<Input>("Engine.Input")
      .Doc("The pointer of the current frame (the primary mouse button or the first touch).")
      .StaticProperty("multiTouchEnabled", &Input::multiTouchEnabled, &Input::set_multiTouchEnabled)
      .StaticProperty("pointerDown", &UiInput::pointerDownThisFrame)
      .Doc("Pressed this frame.")
      .StaticProperty("pointerUp", &UiInput::pointerUpThisFrame)
      .Doc("Released this frame.")
      .StaticProperty("pointerHeld", &UiInput::pointerHeld)
      .Doc("Held down.")
      .StaticProperty("pointerPosition", &UiInput::pointerPosition)
      .Doc("Screen pixels from the bottom-left corner.");
}

}  // namespace engine::script
