#pragma once
// Implemented by components that size or place rectangles during a layout
// rebuild: fitters size their own object, groups place their children.
// Horizontal runs for the whole tree before vertical.

namespace engine {

class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  // Groups (which drive their children) answer true; a parent group makes its
  // children's layout part of its own rebuild.
  virtual bool drivesChildren() const { return false; }
};

}  // namespace engine
