#pragma once
// CellView: the marker cell of lists filled by ScrCtrl; a cell of the list
// control with nothing of its own.

#include "engine/core/TypeName.h"
#include "engine/scroll/ScrollCell.h"

class CellView : public engine::ScrollCell {
  ENGINE_TYPE(CellView)

 public:
  CellView() = default;
};
