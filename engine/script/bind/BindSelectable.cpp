/*
 * Exposes Selectable to scripts as the base of UI controls such as InputField.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine::script {

void BindSelectable(ScriptVM& vm) {
  // interactable is the writable switch, while IsInteractable is a separate C++ call; do not take
  // one for an alias of the other.
  vm.Class<Selectable>("Engine.Selectable")
      .Doc("A UI control that can be interactable and selected.")
      .Base<Behaviour>()
      .Property("interactable", &Selectable::interactable, &Selectable::set_interactable)
      .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic)
      .Method("IsInteractable", &Selectable::IsInteractable)
      .Method("Select", &Selectable::Select);
}

}  // namespace engine::script
