/*
 * Forces a rectangle's layout to rebuild and then reads its size axis by axis; the static form
 * finds or adds the component on an object and hands over to the member.
 */
#include "game/scripting/ContentImmediate.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace LuaFramework {

engine::Vector2 ContentImmediate::GetPreferredSize() {
  auto* rt = dynamic_cast<engine::RectTransform*>(transform());
  if (!rt) return {};
  // Comes before the size reads so that they reflect content changed earlier in the same frame.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  auto* fitter = GetComponent<engine::ContentSizeFitter>();
  auto size = [&](int axis) {
    // A fitter set to MinSize horizontally and to another mode vertically gives (minimum width,
    // preferred height).
    auto mode = fitter ? (axis == 0 ? fitter->horizontalFit() : fitter->verticalFit())
                       : engine::ContentSizeFitter::FitMode::Unconstrained;
    return mode == engine::ContentSizeFitter::FitMode::MinSize ? engine::LayoutUtility::GetMinSize(rt, axis)
                                                               : engine::LayoutUtility::GetPreferredSize(rt, axis);
  };
  return {size(0), size(1)};
}

engine::Vector2 ContentImmediate::SizeOf(engine::Transform* tr) {
  if (!tr) return {};
  auto* c = tr->gameObject()->GetComponent<ContentImmediate>();
  if (!c) c = tr->gameObject()->AddComponent<ContentImmediate>();
  return c->GetPreferredSize();
}

}  // namespace LuaFramework
