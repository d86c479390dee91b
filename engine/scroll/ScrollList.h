#pragma once
// ScrollList: a recycling list on a scroll view. It asks its data source for
// the item count and sizes, lays the items out along one axis (with padding
// and spacing) in a container it keeps under its object, and keeps cells
// alive only for the items in view plus a look-ahead margin: cells leaving
// the view go back to a pool keyed by cell identifier and are reused for
// items coming into view. Per frame the cost follows the visible cells (a
// binary search finds the first one), not the item count.
//
// Scrolling itself (drags, wheel, inertia, elastic ends) is the ScrollRect on
// the same object, added when missing; the scroll position is the distance
// from the start of the content to the leading edge of the view (top when
// vertical, left when horizontal). Jumps animate the position with a
// ScrollTween selector; snapping settles the item under a watch point onto
// a target point once scrolling slows down. Main thread only.
//
// Item offsets and the scroll position are doubles: summed in floats, a list
// of a few hundred thousand items (past 2^24 units) drifts off its pitch and
// small moves vanish. Only what goes to the transforms is rounded to float.

#include "engine/core/Component.h"
#include "engine/core/StringMap.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/scroll/ScrollCell.h"
#include "engine/scroll/ScrollDataSource.h"
#include "engine/ui/Signal.h"

#include <deque>
#include <functional>
#include <vector>

namespace engine {

class RectTransform;
class ScrollRect;

class ScrollList final : public Behaviour {
  ENGINE_TYPE(ScrollList)

 public:
  enum class Direction { Vertical = 0, Horizontal = 1 };

  ScrollList() = default;

  // Layout, read at the next reload.
  Direction scrollDirection = Direction::Vertical;
  void set_scrollDirection(Direction d) { scrollDirection = d; }
  float spacing = 0;
  void set_spacing(float v) { spacing = v; }
  // Padding before the first and after the last item along the axis, and
  // across it (left/right when vertical, top/bottom when horizontal).
  Vector4 padding;  // left, right, top, bottom
  void set_padding(Vector4 p) { padding = p; }
  // Extra length before and after the view whose items also get cells.
  float lookAheadBefore = 0;
  float lookAheadAfter = 0;
  void set_lookAheadBefore(float v) { lookAheadBefore = v; }
  void set_lookAheadAfter(float v) { lookAheadAfter = v; }

  // Snapping: when scrolling slows below the threshold (units per second), the
  // item under the watch point (fraction of the view) is jumped so that its
  // point at cellCenterOffset lands on jumpToOffset of the view.
  bool snapping = false;
  void set_snapping(bool v) { snapping = v; }
  float snapVelocityThreshold = 100;
  float snapWatchOffset = 0.5f;
  float snapJumpToOffset = 0.5f;
  float snapCellCenterOffset = 0.5f;
  bool snapUseCellSpacing = false;
  int snapTweenType = 1;
  float snapTweenTime = 0.2f;
  void set_snapTweenType(int t) { snapTweenType = t; }
  void set_snapTweenTime(float t) { snapTweenTime = t; }

  // Events: a cell's visibility changed (cell, visible); the list scrolled
  // (normalised position, scroll position); a snap settled (cell index, data
  // index); scrolling started or stopped; a jump animation started or stopped.
  Signal<ScrollCell*, bool> cellViewVisibilityChanged;
  Signal<Vector2, double> scrolled;
  Signal<int, int> scrollerSnapped;
  Signal<bool> scrollingChanged;
  Signal<bool> tweeningChanged;

  // The data source is not owned; it is dropped when it is a component that
  // is destroyed.
  ScrollDataSource* dataSource() const;
  void set_dataSource(ScrollDataSource* ds);

  // Recycles every cell and rebuilds from the data source at the start.
  void ReloadData() { ReloadData(0); }
  // Same, keeping the scroll position at the fraction (0..1) of the range.
  void ReloadData(float normalizedPosition);
  // Anchored refresh: d and nd are data indices, -1 for none. shift = the
  // leading-edge position of item d - 1 minus the scroll position (0 without
  // d); every cell is recycled and all items re-measured at the current
  // position; with nd the position becomes the leading edge of item nd - 1
  // minus shift. An anchor before the first item counts as the first item's
  // leading edge (0), so refreshing at index 0 keeps the list at the top.
  void RefreshActiveCellViews(int d, int nd);
  // Asks every visible cell to redraw in place (ScrollCell::RefreshCellView).
  void RefreshActiveCellViewsInPlace();
  void RecycleAllCells();
  // Scrolls to the item: its point at cellOffset (fraction of the item, with
  // half the spacing on each side when useSpacing) lands on scrollerOffset
  // (fraction of the view). tweenType per ScrollTween; type 0 or a time of 0
  // jumps at once. onComplete runs when the position is reached.
  void JumpToDataIndex(int dataIndex, float scrollerOffset = 0, float cellOffset = 0, bool useSpacing = true,
                       int tweenType = 0, float tweenTime = 0, std::function<void()> onComplete = {});
  // A pooled cell made from templ (same identifier), or a new copy of it.
  ScrollCell* GetCellView(ScrollCell* templ);

  Direction direction() const { return scrollDirection; }
  int numberOfCells() const { return static_cast<int>(sizes_.size()); }
  double scrollPosition() const { return position_; }
  void set_scrollPosition(double p);
  // How far the list can scroll.
  double scrollSize() const;
  float viewSize() const;
  // The leading-edge position of an item (0 for the first); clamped indices.
  double GetScrollPositionForDataIndex(int dataIndex) const;
  // The item at a content position (clamped to the items), or -1 when empty.
  int GetDataIndexAt(double contentPosition) const;
  bool isTweening() const { return tweening_; }
  bool isScrolling() const { return scrolling_; }
  // The cells bound now, in item order, and the pooled ones.
  const std::deque<Ref<ScrollCell>>& activeCells() const { return active_; }
  int activeCellCount() const { return static_cast<int>(active_.size()); }
  int pooledCellCount() const;
  RectTransform* container() const;
  ScrollRect* scrollRect() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void EnsureSetup();
  void Measure();
  void LayoutContainer();
  // Binds cells to the items now in range and recycles the others.
  void UpdateVisible(bool force);
  void Recycle(ScrollCell* cell);
  void Place(ScrollCell* cell, int index) const;
  // The container's position as last written, unless someone else (the
  // scroll rectangle) moved it since: then what it holds now.
  double ReadPosition() const;
  void WritePosition(double p);
  void SetTweening(bool on);
  void StopTween(bool complete);

  Ref<Component> sourceOwner_;
  ScrollDataSource* source_ = nullptr;
  bool sourceIsComponent_ = false;
  Ref<RectTransform> container_;
  Ref<ScrollRect> scrollRect_;
  std::vector<float> sizes_;
  std::vector<double> offsets_;  // content position of each item's start
  double contentSize_ = 0;
  double position_ = 0;
  float written_ = 0;  // the container's anchored position along the axis, as last written
  std::deque<Ref<ScrollCell>> active_;
  int firstActive_ = 0;  // item of active_.front()
  StringMap<std::vector<Ref<ScrollCell>>> pool_;
  bool scrolling_ = false;
  bool tweening_ = false;
  bool snapPending_ = false;
  double tweenFrom_ = 0, tweenTo_ = 0;
  float tweenTime_ = 0, tweenElapsed_ = 0;
  int tweenType_ = 0;
  std::function<void()> tweenDone_;
};

}  // namespace engine
