#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/ui/Button.h"

namespace engine::script {

void BindButton(ScriptVM& vm) {
  vm.Class<Button>("Engine.Button")
      .Base<Selectable>()
      .Property("onClick", [](Button& b) { return EventOf<&Button::onClick>::Of(b, "Button.onClick"); })
      .Method("Press", &Button::Press);
}

}  // namespace engine::script
