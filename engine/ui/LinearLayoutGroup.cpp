/*
 * Sizes and places children in a line, one axis at a time, with the same code serving rows and
 * columns. CalcAlongAxis combines what the children ask for into the group's own layout sizes, and
 * SetChildrenAlongAxis reads those totals back to share out the real size. An axis must therefore
 * be calculated before its children are placed.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void LinearLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min,
                                      float& preferred, float& flexible) const {
  if (!control) {
    // An uncontrolled child's sizeDelta serves as both minimum and preferred size, so it never
    // shrinks; force-expand can still give it a slot larger than itself.
    min = child->sizeDelta()[axis];
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (expand) flexible = std::max(flexible, 1.0f);
}

void LinearLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
  // True when the axis runs across the stacking direction: a column on axis 0 or a row on axis 1.
  // Sizes then combine by maximum instead of by sum.
  bool alongOther = isVertical ^ (axis == 1);
  const auto& children = rectChildren();
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    if (alongOther) {
      totalMin = std::max(min + pad, totalMin);
      totalPreferred = std::max(preferred + pad, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added one spacing too many. Three children of 50 with spacing 10 and padding 20 reach
  // 200, so 190 is stored.
  if (!alongOther && !children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Keeps the span from minimum to preferred from being negative, since SetChildrenAlongAxis
  // divides by it.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void LinearLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  RectTransform* r = rect();
  if (!r) return;
  float size = axis == 0 ? r->rect().width : r->rect().height;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float alignment = GetAlignmentOnAxis(axis);
  bool alongOther = isVertical ^ (axis == 1);
  const auto& children = rectChildren();
  if (alongOther) {
    float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (RectTransform* child : children) {
      float min, preferred, flexible;
      GetChildSizes(child, axis, control, expand, min, preferred, flexible);
      // A child without flexibility stops at its preferred size: with inner 180, minimum 50 and
      // preferred 100 it gets 100, but 180 once flexible. The minimum wins even when it overflows
      // the group.
      float required = std::clamp(inner, min, flexible > 0 ? std::max(min, size) : std::max(min, preferred));
      float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        float offset = (required - child->sizeDelta()[axis]) * alignment;
        SetChildAlongAxis(child, axis, start + offset);
      }
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  float totalMin = axis == 0 ? minWidth() : minHeight();
  float totalPreferred = axis == 0 ? preferredWidth() : preferredHeight();
  float totalFlexible = axis == 0 ? flexibleWidth() : flexibleHeight();
  float flexibleMultiplier = 0;
  float surplus = size - totalPreferred;
  // Spare room goes to flexible children in proportion; 100 spare over a total flexibility of 2
  // adds 50 per unit. With no flexibility the whole block is aligned instead.
  if (surplus > 0) {
    if (totalFlexible == 0)
      pos = GetStartOffset(axis, totalPreferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else
      flexibleMultiplier = surplus / totalFlexible;
  }
  // Below the preferred total, children shrink together towards their minimums. With totals 100
  // and 200 and a size of 150 the factor is 0.5, so a child of 40 to 80 gets 60.
  float lerp = totalMin != totalPreferred ? std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f) : 0;
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    float childSize = min + (preferred - min) * lerp + flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      // Only the position changes here: a child of 100 in a slot of 150 moves by 25 when centred.
      float offset = (childSize - child->sizeDelta()[axis]) * alignment;
      SetChildAlongAxis(child, axis, pos + offset);
    }
    pos += childSize + spacing;
  }
}

}  // namespace engine
