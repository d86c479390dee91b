/*
 * Exposes LinearLayoutGroup to scripts with its spacing and its per-axis expand and control
 * switches, then the horizontal and vertical groups built on it.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::script {

void BindLinearLayoutGroup(ScriptVM& vm) {
  using G = LinearLayoutGroup;
  // Reads copy the public member and writes go through its set_ function, as in the grid binding.
  vm.Class<G>("Engine.LinearLayoutGroup")
      .Doc("Places its children in a row or a column.")
      .Base<LayoutGroup>()
      .Property(
          "spacing", [](const G& g) { return g.spacing; }, &G::set_spacing)
      .Property(
          "childForceExpandWidth", [](const G& g) { return g.childForceExpandWidth; }, &G::set_childForceExpandWidth)
      .Property(
          "childForceExpandHeight", [](const G& g) { return g.childForceExpandHeight; }, &G::set_childForceExpandHeight)
      .Property(
          "childControlWidth", [](const G& g) { return g.childControlWidth; }, &G::set_childControlWidth)
      .Property(
          "childControlHeight", [](const G& g) { return g.childControlHeight; }, &G::set_childControlHeight);
  // The two concrete groups have entries of their own so that scripts know them by name, but add
  // no members; a setting added to the entry above serves both.
  vm.Class<HorizontalLayoutGroup>("Engine.HorizontalLayoutGroup").Doc("Places its children in a row.").Base<G>();
  vm.Class<VerticalLayoutGroup>("Engine.VerticalLayoutGroup").Doc("Places its children in a column.").Base<G>();
}

}  // namespace engine::script
