/*
 * Exposes GridLayoutGroup to scripts as a LayoutGroup with grid settings, together with its three
 * nested enums.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/GridLayoutGroup.h"

namespace engine::script {

void BindGridLayoutGroup(ScriptVM& vm) {
  using G = GridLayoutGroup;
  // Each setting is a public data member paired with a set_ function. The getter lambda returns a
  // copy of the member, and writes go through the setter; a Field binding would write the member
  // directly and leave the setter out.
  vm.Class<G>("Engine.GridLayoutGroup")
      .Doc("Places its children in a grid.")
      .Base<LayoutGroup>()
      .Property(
          "startCorner", [](const G& g) { return g.startCorner; }, &G::set_startCorner)
      .Property(
          "startAxis", [](const G& g) { return g.startAxis; }, &G::set_startAxis)
      .Property(
          "cellSize", [](const G& g) { return g.cellSize; }, &G::set_cellSize)
      .Property(
          "spacing", [](const G& g) { return g.spacing; }, &G::set_spacing)
      .Property(
          "constraint", [](const G& g) { return g.constraint; }, &G::set_constraint)
      .Property(
          "constraintCount", [](const G& g) { return g.constraintCount; }, &G::set_constraintCount);
  vm.Enum<G::Corner>("Engine.GridLayoutGroup.Corner")
      .Value("UpperLeft", G::Corner::UpperLeft)
      .Value("UpperRight", G::Corner::UpperRight)
      .Value("LowerLeft", G::Corner::LowerLeft)
      .Value("LowerRight", G::Corner::LowerRight);
  // The dotted name keeps this enum apart from Engine.RectTransform.Axis, which has the same two
  // value names but is another C++ type.
  vm.Enum<G::Axis>("Engine.GridLayoutGroup.Axis")
      .Value("Horizontal", G::Axis::Horizontal)
      .Value("Vertical", G::Axis::Vertical);
  vm.Enum<G::Constraint>("Engine.GridLayoutGroup.Constraint")
      .Value("Flexible", G::Constraint::Flexible)
      .Value("FixedColumnCount", G::Constraint::FixedColumnCount)
      .Value("FixedRowCount", G::Constraint::FixedRowCount);
}

}  // namespace engine::script
