/*
 * Exposes ToggleGroup to scripts, with lambdas where a C++ call needs defaults or a null check.
 * Leaving out sendCallback means true in both methods that take it, so a script must pass false to
 * ask for a silent change.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::script {

void BindToggleGroup(ScriptVM& vm) {
  vm.Class<ToggleGroup>("Engine.ToggleGroup")
      .Doc("Toggles of which at most one is on.")
      .Base<Behaviour>()
      .Property(
          "allowSwitchOff", [](const ToggleGroup& g) { return g.allowSwitchOff; }, &ToggleGroup::set_allowSwitchOff)
      .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
      .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
      .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
      .Method("SetAllTogglesOff",
              [](ToggleGroup& g, std::optional<bool> sendCallback) { g.SetAllTogglesOff(sendCallback.value_or(true)); })
      .Method("NotifyToggleOn", [](ToggleGroup& g, Toggle* t, std::optional<bool> sendCallback) {
        // A nil toggle is ignored here, so the group is never notified with a null pointer.
        if (t) g.NotifyToggleOn(t, sendCallback.value_or(true));
      });
}

}  // namespace engine::script
