#pragma once
// ScrollCell: base of the cell components a ScrollList shows. A cell is bound
// to one item at a time (dataIndex, 0-based) and, when recycled, waits in the
// list's pool under its identifier until an item wants a cell of that kind.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

#include <string>

namespace engine {

class ScrollCell : public Behaviour {
  ENGINE_TYPE(ScrollCell)

 public:
  // Cells made from one template share its identifier; the pool is keyed by it.
  std::string cellIdentifier;
  void set_cellIdentifier(std::string id) { cellIdentifier = std::move(id); }
  // The item shown (0-based) and the cell's position among the list's cells;
  // without looping both are the same.
  int dataIndex = 0;
  int cellIndex = 0;
  // True while the cell is bound and shown by a list.
  bool active = false;

  // Called by the list when it asks every visible cell to redraw in place.
  virtual void RefreshCellView() {}
  // Copies the settings a scene file gives this cell from a template of the
  // same type, before the copy wakes. Subclasses add their own and call this.
  virtual void CopyCellSettings(const ScrollCell& from) { cellIdentifier = from.cellIdentifier; }

 protected:
  ScrollCell() = default;
};

}  // namespace engine
