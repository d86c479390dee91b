/*
 * Arranges children in equal cells. The two calculate calls report the size the grid wants, and
 * the two set calls place the children through SetCells, one axis at a time. A flexible grid takes
 * its column count from the group's current width, so the width must be settled before the
 * vertical calls run.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren().size());
  int minColumns = 1, preferredColumns;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount;
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up: 7 children in 3 fixed rows need (7 + 2) / 3 = 3 columns.
    minColumns = preferredColumns = (n + constraintCount - 1) / constraintCount;
  } else {
    // Prefers a roughly square grid while accepting a single column: 10 children prefer 4 columns.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  auto width = [&](int columns) {
    // Columns have one gap fewer than their number: three of 100 with spacing 10 take 320 plus
    // padding.
    return padding.horizontal() + (cellSize.x + spacing.x) * columns - (columns > 0 ? spacing.x : 0);
  };
  SetLayoutInputForAxis(width(minColumns), width(std::max(minColumns, preferredColumns)), -1, 0);
}

void GridLayoutGroup::Counts(int& columns, int& rows) const {
  int n = static_cast<int>(rectChildren().size());
  if (constraint == Constraint::FixedColumnCount) {
    columns = constraintCount;
    rows = (n + columns - 1) / columns;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = constraintCount;
    columns = (n + rows - 1) / rows;
  } else {
    RectTransform* r = rect();
    float width = r ? r->rect().width : 0;
    // One spacing is added because the last column has no gap after it: 320 free with cells of 100
    // and spacing 10 gives 330 / 110 = 3. The 0.001 keeps rounding errors from losing a column
    // that fits exactly.
    columns = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                      (cellSize.x + spacing.x))));
    rows = (n + columns - 1) / columns;
  }
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int columns, rows;
  Counts(columns, rows);
  float h = padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
  SetLayoutInputForAxis(h, h, -1, 1);
}

void GridLayoutGroup::SetCells(int axis) {
  const auto& children = rectChildren();
  int n = static_cast<int>(children.size());
  if (n == 0) return;
  int columns, rows;
  Counts(columns, rows);
  // Splits the corner value into right (1) and lower (1) flags, so LowerRight, 3, gives both.
  int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perLine = startAxis == Axis::Horizontal ? columns : rows;
  // Counts the lines really occupied, so two children in a grid of five columns are aligned as a
  // block two cells wide.
  int usedColumns = startAxis == Axis::Horizontal ? std::min(columns, n) : (n + rows - 1) / rows;
  int usedRows = startAxis == Axis::Horizontal ? (n + columns - 1) / columns : std::min(rows, n);
  Vector2 required{usedColumns * cellSize.x + (usedColumns - 1) * spacing.x,
                   usedRows * cellSize.y + (usedRows - 1) * spacing.y};
  Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    int x = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
    int y = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
    // Mirrors the cell for right or lower corners. With 5 children in 3 columns filled by rows,
    // child 3 is at x = 0, y = 1, and from UpperRight it moves to x = 2.
    if (cornerX == 1) x = usedColumns - 1 - x;
    if (cornerY == 1) y = usedRows - 1 - y;
    if (axis == 0)
      SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
    else
      SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

}  // namespace engine
