/*
 * Each query is one scan over the object's components, with the lambda choosing the property to
 * read, so minimum, preferred and flexible sizes share the same selection rules. Nothing is
 * cached, and a preferred size costs two scans.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

float LayoutUtility::GetLayoutProperty(const RectTransform* rt, const std::function<float(const LayoutProvider&)>& get,
                                       float defaultValue) {
  // Without a rectangle or object the result is 0, not defaultValue.
  if (!rt || !rt->gameObject()) return 0;
  float value = defaultValue;
  int priority = INT32_MIN;
  for (const auto& c : rt->gameObject()->components()) {
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* p = dynamic_cast<const LayoutProvider*>(c.get());
    if (!p) continue;
    float v = get(*p);
    // A negative value means the provider has no opinion. It is dropped before priorities are
    // compared: -1 at priority 5 and 40 at priority 1 give 40.
    if (v < 0) continue;
    int prio = p->layoutPriority();
    if (prio > priority) {
      value = v;
      priority = prio;
    } else if (prio == priority && v > value) {
      value = v;
    }
  }
  return value;
}

float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
  return GetLayoutProperty(
      rt, [axis](const LayoutProvider& p) { return axis == 0 ? p.minWidth() : p.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
  float pref = GetLayoutProperty(
      rt, [axis](const LayoutProvider& p) { return axis == 0 ? p.preferredWidth() : p.preferredHeight(); }, 0);
  return std::max(GetMinSize(rt, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
  return GetLayoutProperty(
      rt, [axis](const LayoutProvider& p) { return axis == 0 ? p.flexibleWidth() : p.flexibleHeight(); }, 0);
}

}  // namespace engine
