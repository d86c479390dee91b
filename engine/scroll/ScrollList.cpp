/*
 * Measures the data source's items into sizes_ and offsets_, then keeps cells bound only for those
 * near the view. ReloadData and RefreshActiveCellViews re-measure, clamp a position to the new
 * scroll range and end in UpdateVisible, which recycles cells that left the range before binding
 * new ones. LateUpdate advances a running jump, picks up movement the scroll rectangle gave the
 * container, and may start a snap, which is itself a jump. Measuring has to come before anything
 * that uses scrollSize() or item offsets, and the binary searches rely on offsets_ being in
 * ascending order.
 */
#include "engine/scroll/ScrollList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scroll/CellCloner.h"
#include "engine/scroll/ScrollTween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace engine {

ScrollDataSource* ScrollList::dataSource() const {
  // source_ is a raw pointer, so a destroyed component is noticed only through sourceOwner_
  // turning null; the flag tells that case from a source that never was a component.
  if (sourceIsComponent_ && !sourceOwner_) return nullptr;
  return source_;
}

void ScrollList::set_dataSource(ScrollDataSource* ds) {
  source_ = ds;
  // A cross-cast from the interface: null for a plain object, which therefore has to outlive its
  // use here.
  auto* owner = dynamic_cast<Component*>(ds);
  sourceOwner_ = owner;
  sourceIsComponent_ = owner != nullptr;
}

RectTransform* ScrollList::container() const { return container_.get(); }
ScrollRect* ScrollList::scrollRect() const { return scrollRect_.get(); }

void ScrollList::Awake() { EnsureSetup(); }

void ScrollList::EnsureSetup() {
  // Public calls come through here too, since they may run before Awake; once both references are
  // live this costs only the test.
  if (container_ && scrollRect_) return;
  GameObject* go = gameObject();
  if (!go) return;
  RectTransform* own = EnsureRectTransform(go);
  if (!scrollRect_) {
    ScrollRect* sr = go->GetComponent<ScrollRect>();
    if (!sr) sr = go->AddComponent<ScrollRect>();
    scrollRect_ = sr;
  }
  if (!container_) {
    // Content already assigned to the scroll rectangle is adopted; a container is created only
    // when there is none.
    RectTransform* content = scrollRect_->content();
    if (!content) {
      GameObject* c = GameObject::Create("Container", own);
      content = EnsureRectTransform(c);
      scrollRect_->set_content(content);
    }
    container_ = content;
  }
  LayoutContainer();
}

void ScrollList::LayoutContainer() {
  RectTransform* c = container_.get();
  ScrollRect* sr = scrollRect_.get();
  if (!c || !sr) return;
  bool vertical = scrollDirection == Direction::Vertical;
  sr->set_vertical(vertical);
  sr->set_horizontal(!vertical);
  if (vertical) {
    c->set_anchorMin({0, 1});
    c->set_anchorMax({1, 1});
    c->set_pivot({0, 1});
    // The anchors stretch across the list, so a zero delta there means the parent's full width,
    // while along the axis they coincide and the delta is the length itself.
    c->set_sizeDelta({0, static_cast<float>(contentSize_)});
  } else {
    c->set_anchorMin({0, 0});
    c->set_anchorMax({0, 1});
    c->set_pivot({0, 1});
    c->set_sizeDelta({static_cast<float>(contentSize_), 0});
  }
}

float ScrollList::viewSize() const {
  const ScrollRect* sr = scrollRect_.get();
  const RectTransform* view = sr && sr->viewport() ? sr->viewport() : nullptr;
  if (!view) {
    Transform* t = transform();
    if (!t || !t->isRect()) return 0;
    view = static_cast<const RectTransform*>(t);
  }
  Rect r = view->rect();
  return scrollDirection == Direction::Vertical ? r.height : r.width;
}

// Content shorter than the view gives 0, which pins every clamped position to the start.
double ScrollList::scrollSize() const { return std::max(0.0, contentSize_ - viewSize()); }

double ScrollList::ReadPosition() const {
  const RectTransform* c = container_.get();
  if (!c) return position_;
  Vector2 a = c->anchoredPosition();
  float held = scrollDirection == Direction::Vertical ? a.y : -a.x;
  // The transform holds only a float. At position 16777217 it holds 16777216, which equals
  // written_, so the exact double is returned instead of the rounded value.
  return held == written_ ? position_ : static_cast<double>(held);
}

// Does not clamp; callers pass a position already within range. Recording written_ keeps the next
// ReadPosition from taking this write for a move by the scroll rectangle.
void ScrollList::WritePosition(double p) {
  written_ = static_cast<float>(p);
  if (RectTransform* c = container_.get()) {
    Vector2 a = c->anchoredPosition();
    if (scrollDirection == Direction::Vertical) {
      a.x = 0;
      a.y = written_;
    } else {
      a.x = -written_;
      a.y = 0;
    }
    c->set_anchoredPosition(a);
  }
  if (ScrollRect* sr = scrollRect_.get()) sr->StopMovement();
  bool moved = p != position_;
  position_ = p;
  // Runs even when the position is unchanged, because a reload has just recycled every cell. The
  // scrolled event comes after it, so listeners see the cells of the new position.
  UpdateVisible(false);
  if (moved && scrollRect_) scrolled.Invoke(scrollRect_->normalizedPosition(), position_);
}

void ScrollList::set_scrollPosition(double p) {
  EnsureSetup();
  WritePosition(std::clamp(p, 0.0, scrollSize()));
}

void ScrollList::Measure() {
  ScrollDataSource* ds = dataSource();
  // Without a source n is 0, so the loop below never touches the null pointer.
  int n = ds ? std::max(0, ds->GetNumberOfCells(*this)) : 0;
  sizes_.resize(n);
  offsets_.resize(n);
  bool vertical = scrollDirection == Direction::Vertical;
  float lead = vertical ? padding.z : padding.x;
  float trail = vertical ? padding.w : padding.y;
  double at = lead;
  for (int i = 0; i < n; ++i) {
    sizes_[i] = std::max(0.0f, ds->GetCellViewSize(*this, i));
    offsets_[i] = at;
    // Spacing goes between items, not after the last. With lead 10, two items of 50, spacing 5 and
    // trail 10, the offsets are 10 and 65 and the content is 125 long.
    at += sizes_[i] + (i + 1 < n ? spacing : 0);
  }
  contentSize_ = at + trail;
  LayoutContainer();
}

double ScrollList::GetScrollPositionForDataIndex(int dataIndex) const {
  if (offsets_.empty() || dataIndex <= 0) return 0;
  int i = std::min(dataIndex, static_cast<int>(offsets_.size()) - 1);
  // Subtracting the first offset takes out the leading padding, so item 0 maps to position 0.
  return offsets_[i] - offsets_[0];
}

int ScrollList::GetDataIndexAt(double contentPosition) const {
  if (offsets_.empty()) return -1;
  // The item before the first larger offset is the one at the position, so a point in the spacing
  // after an item still belongs to that item.
  auto it = std::upper_bound(offsets_.begin(), offsets_.end(), contentPosition);
  return std::max(0, static_cast<int>(it - offsets_.begin()) - 1);
}

void ScrollList::Place(ScrollCell* cell, int index) const {
  auto* rt = EnsureRectTransform(cell->gameObject());
  if (rt->parent() != container_.get()) rt->SetParent(container_.get(), false);
  if (scrollDirection == Direction::Vertical) {
    rt->set_anchorMin({0, 1});
    rt->set_anchorMax({1, 1});
    rt->set_pivot({0.5f, 1});
    rt->set_sizeDelta({-(padding.x + padding.y), sizes_[index]});
    // Across the axis the cell shrinks by both paddings and its centre moves by half their
    // difference: left 20 and right 10 make it 30 narrower and shift it by 5. Along the axis y
    // points up, hence the negated offset.
    rt->set_anchoredPosition({(padding.x - padding.y) / 2, -static_cast<float>(offsets_[index])});
  } else {
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 1});
    rt->set_pivot({0, 0.5f});
    rt->set_sizeDelta({sizes_[index], -(padding.z + padding.w)});
    rt->set_anchoredPosition({static_cast<float>(offsets_[index]), (padding.w - padding.z) / 2});
  }
}

void ScrollList::UpdateVisible(bool force) {
  int n = numberOfCells();
  ScrollDataSource* ds = dataSource();
  if (force || n == 0 || !ds) RecycleAllCells();
  if (n == 0 || !ds) return;
  double start = position_ - lookAheadBefore;
  double end = position_ + viewSize() + lookAheadAfter;
  // First item ending after start, last item beginning before end.
  int first = static_cast<int>(std::partition_point(offsets_.begin(), offsets_.end(),
                                                    [&](const double& o) {
                                                      // The index is recovered from the element's address,
                                                      // so the parameter must stay a reference into
                                                      // offsets_; a copy would give a meaningless index.
                                                      size_t i = &o - offsets_.data();
                                                      return o + sizes_[i] <= start;
                                                    }) -
                               offsets_.begin());
  int last = static_cast<int>(std::lower_bound(offsets_.begin(), offsets_.end(), end) - offsets_.begin()) - 1;
  // Past the end of the content no item qualifies and first would be n; the clamps keep at least
  // one item in the range.
  first = std::min(first, n - 1);
  if (last < first) last = first;
  int activeLast = firstActive_ + static_cast<int>(active_.size()) - 1;
  if (!active_.empty() && (last < firstActive_ || first > activeLast)) RecycleAllCells();
  // Trimming both ends before binding puts the leaving cells in the pool, where GetCellView can
  // hand them out again for the entering items.
  while (!active_.empty() && firstActive_ < first) {
    Recycle(active_.front().get());
    active_.pop_front();
    ++firstActive_;
  }
  while (!active_.empty() && firstActive_ + static_cast<int>(active_.size()) - 1 > last) {
    Recycle(active_.back().get());
    active_.pop_back();
  }
  auto make = [&](int i) -> Ref<ScrollCell> {
    ScrollCell* cell = ds->GetCellView(*this, i, i);
    // The null is still stored in active_, because a slot's item is firstActive_ plus its index
    // and a skipped slot would shift the rest.
    if (!cell || !cell->gameObject()) return nullptr;
    cell->dataIndex = i;
    cell->cellIndex = i;
    cell->active = true;
    Place(cell, i);
    cellViewVisibilityChanged.Invoke(cell, true);
    return cell;
  };
  if (active_.empty()) {
    firstActive_ = first;
    for (int i = first; i <= last; ++i) active_.push_back(make(i));
    return;
  }
  // Goes backwards so that each push_front lands directly before the current first item.
  for (int i = firstActive_ - 1; i >= first; --i) {
    active_.push_front(make(i));
    firstActive_ = i;
  }
  for (int i = firstActive_ + static_cast<int>(active_.size()); i <= last; ++i) active_.push_back(make(i));
}

void ScrollList::Recycle(ScrollCell* cell) {
  if (!cell) return;
  // Raised before the cell is deactivated and pooled, so listeners can still read which item it
  // showed.
  cellViewVisibilityChanged.Invoke(cell, false);
  cell->active = false;
  if (GameObject* go = cell->gameObject()) go->SetActive(false);
  pool_[cell->cellIdentifier].push_back(cell);
}

void ScrollList::RecycleAllCells() {
  std::deque<Ref<ScrollCell>> cells;
  // active_ is emptied first, so visibility listeners no longer find the cells being recycled in
  // it.
  cells.swap(active_);
  for (const Ref<ScrollCell>& cell : cells) Recycle(cell.get());
  firstActive_ = 0;
}

int ScrollList::pooledCellCount() const {
  int n = 0;
  for (const auto& [id, cells] : pool_)
    for (const auto& c : cells) n += c ? 1 : 0;
  return n;
}

ScrollCell* ScrollList::GetCellView(ScrollCell* templ) {
  if (!templ) return nullptr;
  EnsureSetup();
  auto it = pool_.find(templ->cellIdentifier);
  if (it != pool_.end()) {
    auto& cells = it->second;
    while (!cells.empty()) {
      Ref<ScrollCell> cell = cells.back();
      cells.pop_back();
      // A pooled cell may have been destroyed meanwhile; it is dropped and the next one tried.
      if (!cell) continue;
      cell->gameObject()->SetActive(true);
      return cell.get();
    }
  }
  GameObject* go = CellCloner::Clone(templ->gameObject(), container_.get());
  return go ? go->GetComponent<ScrollCell>() : nullptr;
}

void ScrollList::ReloadData(float normalizedPosition) {
  EnsureSetup();
  StopTween(false);
  RecycleAllCells();
  Measure();
  double p = std::clamp(static_cast<double>(normalizedPosition), 0.0, 1.0) * scrollSize();
  WritePosition(p);
}

void ScrollList::RefreshActiveCellViews(int d, int nd) {
  EnsureSetup();
  // Must use the old offsets, so it comes before Measure. With items of 100 and no spacing,
  // position 250 and d = 3 give 200 - 250 = -50; nd = 5 then gives 400 + 50 = 450, the same 50
  // into an item.
  double shift = d == -1 ? 0 : GetScrollPositionForDataIndex(d - 1) - position_;
  RecycleAllCells();
  if (dataSource()) Measure();
  double p = position_;
  if (nd != -1) p = GetScrollPositionForDataIndex(nd - 1) - shift;
  p = std::clamp(p, 0.0, scrollSize());
  // An unchanged position only needs its cells rebound; WritePosition would also stop the scroll
  // rectangle's movement.
  if (p == position_) {
    UpdateVisible(false);
  } else {
    WritePosition(p);
  }
}

void ScrollList::RefreshActiveCellViewsInPlace() {
  for (const auto& c : active_)
    if (c) c->RefreshCellView();
}

void ScrollList::SetTweening(bool on) {
  if (tweening_ == on) return;
  tweening_ = on;
  tweeningChanged.Invoke(on);
}

void ScrollList::StopTween(bool complete) {
  if (!tweening_) return;
  // Taken out before any event or callback runs, so a jump started from one of them keeps the
  // completion it stores.
  auto done = std::move(tweenDone_);
  tweenDone_ = nullptr;
  SetTweening(false);
  if (complete && done) done();
}

void ScrollList::JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset, bool useSpacing, int tweenType,
                                 float tweenTime, std::function<void()> onComplete) {
  EnsureSetup();
  StopTween(false);
  int n = numberOfCells();
  if (n == 0) {
    if (onComplete) onComplete();
    return;
  }
  int i = std::clamp(dataIndex, 0, n - 1);
  double start = offsets_[i], size = sizes_[i];
  if (useSpacing) {
    start -= spacing / 2.0;
    size += spacing;
  }
  // With an item at 600 of size 100, spacing 20, both offsets 0.5 and a view of 400, the widened
  // item starts at 590 and is 120 long, so the target is 590 + 60 - 200 = 450.
  double target =
      std::clamp(start + cellOffset * size - scrollerOffset * static_cast<double>(viewSize()), 0.0, scrollSize());
  // A time of 0 must not reach LateUpdate, which divides by it.
  if (tweenType == ScrollTween::kImmediate || tweenTime <= 0) {
    WritePosition(target);
    if (onComplete) onComplete();
    return;
  }
  tweenFrom_ = position_;
  tweenTo_ = target;
  tweenTime_ = tweenTime;
  tweenElapsed_ = 0;
  tweenType_ = tweenType;
  tweenDone_ = std::move(onComplete);
  if (ScrollRect* sr = scrollRect_.get()) sr->StopMovement();
  SetTweening(true);
}

void ScrollList::LateUpdate() {
  EnsureSetup();
  if (tweening_) {
    tweenElapsed_ += Time::unscaledDeltaTime();
    float t = tweenElapsed_ / tweenTime_;
    if (t >= 1) {
      // Writes the exact target before completing, so the callback finds the list in its final
      // place.
      WritePosition(tweenTo_);
      StopTween(true);
    } else {
      WritePosition(tweenFrom_ + (tweenTo_ - tweenFrom_) * ScrollTween::Evaluate(tweenType_, t));
    }
  }
  ScrollRect* sr = scrollRect_.get();
  double p = ReadPosition();
  if (p != position_) {
    position_ = p;
    UpdateVisible(false);
    if (sr) scrolled.Invoke(sr->normalizedPosition(), position_);
    // Jump steps have already updated position_, so only movement from outside gets here, and a
    // snap's own jump does not arm another snap.
    if (!tweening_) snapPending_ = snapping;
  }
  int axis = scrollDirection == Direction::Vertical ? 1 : 0;
  float speed = sr ? std::fabs(sr->velocity[axis]) : 0;
  bool dragging = sr && sr->dragging();
  bool scrolling = dragging || speed > 0;
  if (scrolling != scrolling_) {
    scrolling_ = scrolling;
    scrollingChanged.Invoke(scrolling);
  }
  if (snapping && snapPending_ && !tweening_ && !dragging && speed < snapVelocityThreshold) {
    // Cleared before jumping, so one movement leads to one snap at most.
    snapPending_ = false;
    int index = GetDataIndexAt(position_ + static_cast<double>(snapWatchOffset) * viewSize());
    if (index >= 0) {
      Ref<ScrollList> self = this;
      JumpToDataIndex(index, snapJumpToOffset, snapCellCenterOffset, snapUseCellSpacing, snapTweenType, snapTweenTime,
                      [self, index] {
                        if (self) self->scrollerSnapped.Invoke(index, index);
                      });
    }
  }
}

void ScrollList::OnDestroy() {
  // Releases whatever the completion captured without running it; the cells are let go without
  // visibility events.
  tweenDone_ = nullptr;
  active_.clear();
  pool_.clear();
}

}  // namespace engine
