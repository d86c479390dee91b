/*
 * Exposes LayoutGroup to scripts as the shared base of the grid and linear groups: padding,
 * alignment, the sizes it reports and SetDirty.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::script {

void BindLayoutGroup(ScriptVM& vm) {
  vm.Class<LayoutGroup>("Engine.LayoutGroup")
      .Doc("Places its children.")
      .Base<Behaviour>()
      .Property(
          "padding",
          [](const LayoutGroup& g) {
            // The order is left, right, top, bottom: a padding with left 1, right 2, top 3 and
            // bottom 4 reads as (1, 2, 3, 4).
            return Vector4(static_cast<float>(g.padding.left), static_cast<float>(g.padding.right),
                           static_cast<float>(g.padding.top), static_cast<float>(g.padding.bottom));
          },
          &LayoutGroup::set_padding)
      .Property(
          "childAlignment", [](const LayoutGroup& g) { return g.childAlignment; }, &LayoutGroup::set_childAlignment)
      .Property("minWidth", &LayoutGroup::minWidth)
      .Property("preferredWidth", &LayoutGroup::preferredWidth)
      .Property("minHeight", &LayoutGroup::minHeight)
      .Property("preferredHeight", &LayoutGroup::preferredHeight)
      .Method("SetDirty", &LayoutGroup::SetDirty);
}

}  // namespace engine::script
