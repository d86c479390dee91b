/*
 * Exposes RectTransform to scripts: the writable anchor, pivot, size and offset properties, the
 * resulting rectangle and corners, two sizing methods and two enums. Corner arrays are turned into
 * vectors on their way to the script.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine::script {

void BindRectTransform(ScriptVM& vm) {
  // The C++ calls give a std::array, and scripts get a std::vector copied from it, with the same
  // order and always four elements. Changing that copy does not move the rectangle.
  auto corners = [](const std::array<Vector3, 4>& c) { return std::vector<Vector3>(c.begin(), c.end()); };
  // The corner lambdas capture the helper by value because they are called long after this
  // function has returned; a captured reference to the local variable would dangle by then. rect
  // has no setter, so a script changes the rectangle through the size, anchor and offset
  // properties or the two Set methods.
  vm.Class<RectTransform>("Engine.RectTransform")
      .Doc("A UI object's rectangle: anchors, pivot, size and position relative to its parent's rectangle.")
      .Base<Transform>()
      .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax)
      .Property("pivot", &RectTransform::pivot, &RectTransform::set_pivot)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition)
      .Property("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::set_anchoredPosition3D)
      .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::set_offsetMin)
      .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::set_offsetMax)
      .Property("rect", &RectTransform::rect)
      .Method("GetLocalCorners", [corners](const RectTransform& rt) { return corners(rt.GetLocalCorners()); })
      .Method("GetWorldCorners", [corners](const RectTransform& rt) { return corners(rt.GetWorldCorners()); })
      .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
      .Doc("Sets the width or height keeping the anchors.")
      .Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge);
  vm.Enum<RectTransform::Axis>("Engine.RectTransform.Axis")
      .Value("Horizontal", RectTransform::Axis::Horizontal)
      .Value("Vertical", RectTransform::Axis::Vertical);
  vm.Enum<RectTransform::Edge>("Engine.RectTransform.Edge")
      .Value("Left", RectTransform::Edge::Left)
      .Value("Right", RectTransform::Edge::Right)
      .Value("Top", RectTransform::Edge::Top)
      .Value("Bottom", RectTransform::Edge::Bottom);
}

}  // namespace engine::script
