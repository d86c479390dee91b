/*
 * Hands each layout step to inherited axis code, axis 0 for horizontal and 1 for vertical, passing
 * true both times because the stack runs vertically.
 */
#pragma once
// VerticalLayoutGroup: places its children in a column, top to bottom.

#include "engine/core/TypeName.h"
#include "engine/ui/LinearLayoutGroup.h"

namespace engine {

class VerticalLayoutGroup final : public LinearLayoutGroup {
  ENGINE_TYPE(VerticalLayoutGroup)

 public:
  VerticalLayoutGroup() = default;

  void CalculateLayoutInputHorizontal() override {
    // The base step comes before the axis 0 calculation; the vertical pass does not repeat it.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
  }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

}  // namespace engine
