#pragma once
// ScrollDataSource: what a ScrollList asks about its items. The list calls it
// from its reload, refresh and per-frame work on the main thread.

namespace engine {

class ScrollCell;
class ScrollList;

class ScrollDataSource {
 public:
  virtual ~ScrollDataSource() = default;
  virtual int GetNumberOfCells(ScrollList& list) = 0;
  // The item's size along the scroll axis.
  virtual float GetCellViewSize(ScrollList& list, int dataIndex) = 0;
  // A cell bound to the item, normally obtained through list.GetCellView; null
  // leaves the item without a cell.
  virtual ScrollCell* GetCellView(ScrollList& list, int dataIndex, int cellIndex) = 0;
};

}  // namespace engine
