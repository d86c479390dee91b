/*
 * Exposes LayoutElement to scripts with its ignore switch, its minimum, preferred and flexible
 * sizes on both axes, and its priority.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/LayoutElement.h"

namespace engine::script {

void BindLayoutElement(ScriptVM& vm) {
  using E = LayoutElement;
  // Each size has its own getter and setter, unlike those of LayoutGroup, whose minimum and
  // preferred sizes are bound for reading alone.
  vm.Class<E>("Engine.LayoutElement")
      .Doc("Sizes a layout group gives its object.")
      .Base<Behaviour>()
      .Property("ignoreLayout", &E::ignoreLayout, &E::set_ignoreLayout)
      .Property("minWidth", &E::minWidth, &E::set_minWidth)
      .Property("minHeight", &E::minHeight, &E::set_minHeight)
      .Property("preferredWidth", &E::preferredWidth, &E::set_preferredWidth)
      .Property("preferredHeight", &E::preferredHeight, &E::set_preferredHeight)
      .Property("flexibleWidth", &E::flexibleWidth, &E::set_flexibleWidth)
      .Property("flexibleHeight", &E::flexibleHeight, &E::set_flexibleHeight)
      .Property("layoutPriority", &E::layoutPriority, &E::set_layoutPriority);
}

}  // namespace engine::script
