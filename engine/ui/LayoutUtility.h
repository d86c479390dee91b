#pragma once
// Reads the layout sizes of a rectangle from the layout providers on its
// object: for each property the value of the highest-priority provider that
// has one (the largest among equal priorities), 0 when none has. The preferred
// size is never below the minimum size.

#include "engine/ui/LayoutProvider.h"

#include <functional>

namespace engine {

class RectTransform;

class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform* rt, int axis);
  static float GetPreferredSize(const RectTransform* rt, int axis);
  static float GetFlexibleSize(const RectTransform* rt, int axis);
  static float GetMinWidth(const RectTransform* rt) { return GetMinSize(rt, 0); }
  static float GetPreferredWidth(const RectTransform* rt) { return GetPreferredSize(rt, 0); }
  static float GetMinHeight(const RectTransform* rt) { return GetMinSize(rt, 1); }
  static float GetPreferredHeight(const RectTransform* rt) { return GetPreferredSize(rt, 1); }
  static float GetLayoutProperty(const RectTransform* rt, const std::function<float(const LayoutProvider&)>& get,
                                 float defaultValue);
};

}  // namespace engine
