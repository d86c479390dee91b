/*
 * Exposes Toggle to scripts. Assigning isOn runs the notifying setter, while SetIsOnWithoutNotify
 * is the separate way to change the state quietly. Reading onValueChanged makes a weak handle to
 * the toggle's signal, so keeping that handle does not keep the toggle alive.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::script {

void BindToggle(ScriptVM& vm) {
  vm.Class<Toggle>("Engine.Toggle")
      .Doc("An on/off UI control; onValueChanged fires with the new state.")
      .Base<Selectable>()
      .Property("isOn", &Toggle::isOn, &Toggle::set_isOn)
      .Doc("Setting it fires onValueChanged (and tells the group).")
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Property("group", &Toggle::group, &Toggle::set_group)
      .Property("graphic", &Toggle::graphic, &Toggle::set_graphic)
      .Property("onValueChanged",
                [](Toggle& t) { return EventOf<&Toggle::onValueChanged>::Of(t, "Toggle.onValueChanged"); });
}

}  // namespace engine::script
