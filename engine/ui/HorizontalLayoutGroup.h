/*
 * Hands the layout work to the shared linear helpers, with axis 0 for horizontal passes and 1 for
 * vertical ones; only the horizontal input pass runs the LayoutGroup step first.
 */
#pragma once
// HorizontalLayoutGroup: places its children in a row, left to right.

#include "engine/core/TypeName.h"
#include "engine/ui/LinearLayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup final : public LinearLayoutGroup {
  ENGINE_TYPE(HorizontalLayoutGroup)

 public:
  HorizontalLayoutGroup() = default;

  void CalculateLayoutInputHorizontal() override {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
  }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

}  // namespace engine
