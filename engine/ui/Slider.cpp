/*
 * Keeps a value inside its range and shows it by moving the anchors of the fill and handle. Value
 * changes go through Set, which clamps, ignores a value that stays the same, redraws and then
 * notifies. Pointer input runs the other way: UpdateDrag turns a screen point into a fraction of
 * the track and hands it to set_normalizedValue.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtil.h"

#include <cmath>

namespace engine {

float Slider::Clamp(float v) const {
  // The limits may come in either order: min 10 and max 0 still clamp to 0..10.
  float c = Mathf::Clamp(v, std::min(min_, max_), std::max(min_, max_));
  return whole_ ? std::round(c) : c;
}

void Slider::Set(float v, bool notify) {
  float c = Clamp(v);
  // Compared after clamping, so dragging on past an end does not notify again.
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0;
  return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::set_normalizedValue(float v) { set_value(Mathf::Lerp(min_, max_, v)); }

void Slider::set_minValue(float v) {
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::set_maxValue(float v) {
  max_ = v;
  // Set returns early when the value still fits, yet its fraction has changed, hence the second
  // redraw: 5 in 0..10 sits at 0.5, in 0..20 at 0.25.
  Set(value_, true);
  UpdateVisuals();
}

void Slider::set_wholeNumbers(bool v) {
  whole_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::set_direction(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::set_fillRect(RectTransform* rt) {
  fill_ = rt;
  UpdateVisuals();
}

void Slider::set_handleRect(RectTransform* rt) {
  handle_ = rt;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  int axis = (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  float n = normalizedValue();
  if (RectTransform* f = fill_.get()) {
    Vector2 amin = f->anchorMin(), amax = f->anchorMax();
    // At n = 0.25 the fill spans 0..0.25 of its parent, or 0.75..1 when reversed; the other axis
    // keeps its anchors.
    if (reverse) {
      amin[axis] = 1 - n;
      amax[axis] = 1;
    } else {
      amin[axis] = 0;
      amax[axis] = n;
    }
    f->set_anchorMin(amin);
    f->set_anchorMax(amax);
  }
  if (RectTransform* h = handle_.get()) {
    Vector2 amin = h->anchorMin(), amax = h->anchorMax();
    amin[axis] = amax[axis] = reverse ? 1 - n : n;
    h->set_anchorMin(amin);
    h->set_anchorMax(amax);
  }
}

void Slider::UpdateDrag(PointerEventData& e) {
  RectTransform* area = nullptr;
  // Anchors are fractions of the parent's rectangle, so the pointer is measured against that same
  // parent.
  if (handle_ && handle_->parentRectTransform())
    area = handle_->parentRectTransform();
  else if (fill_ && fill_->parentRectTransform())
    area = fill_->parentRectTransform();
  else
    area = static_cast<RectTransform*>(transform()->isRect() ? transform() : nullptr);
  if (!area) return;
  Camera* cam = RectUtil::EventCameraFor(gameObject());
  Vector2 local;
  if (!RectUtil::ScreenPointToLocalPointInRectangle(area, e.position, cam, local)) return;
  int axis = (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
  Rect r = area->rect();
  float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  // With xMin -100 and width 200, a local x of 50 gives 150 / 200 = 0.75, which becomes 0.25 when
  // reversed.
  float n = Mathf::Clamp01(((axis == 0 ? local.x - r.xMin() : local.y - r.yMin())) / size);
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  set_normalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace engine
