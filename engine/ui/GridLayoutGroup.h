#pragma once
// GridLayoutGroup: places its children in cells of one size, filling rows
// (or columns, by startAxis) from the start corner, with a fixed column or
// row count or as many as fit the group's width (height).

#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup final : public LayoutGroup {
  ENGINE_TYPE(GridLayoutGroup)

 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  GridLayoutGroup() = default;

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  void set_startCorner(Corner c) { Set(startCorner, c); }
  void set_startAxis(Axis a) { Set(startAxis, a); }
  void set_cellSize(Vector2 v) { Set(cellSize, v); }
  void set_spacing(Vector2 v) { Set(spacing, v); }
  void set_constraint(Constraint c) { Set(constraint, c); }
  void set_constraintCount(int n) { Set(constraintCount, n < 1 ? 1 : n); }

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCells(0); }
  void SetLayoutVertical() override { SetCells(1); }

 private:
  template <class V>
  void Set(V& field, V v) {
    field = v;
    SetDirty();
  }
  // Columns and rows for the current children and width.
  void Counts(int& columns, int& rows) const;
  void SetCells(int axis);
};

}  // namespace engine
