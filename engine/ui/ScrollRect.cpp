/*
 * Scrolls by changing the content's anchored position, driven by drags, the wheel, normalized
 * positions and, in LateUpdate, by inertia and the spring back. View and content are compared in
 * the view's local space, where CalculateOffset gives the correction that makes the content cover
 * the view again. A drag is measured from the positions saved at its start, while velocity comes
 * from the content's movement between LateUpdate calls. ReportIfMoved invokes the callback when
 * the normalized position differs from the last one recorded.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Damps an overstretch so that the result approaches viewSize without reaching it. An overstretch
// of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
float Rubber(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretch);
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (viewport_) return viewport_.get();
  Transform* t = transform();
  return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
}

Rect ScrollRect::ViewBounds() const {
  RectTransform* v = viewRect();
  return v ? v->rect() : Rect();
}

Rect ScrollRect::ContentBounds() const {
  RectTransform* c = content_.get();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  auto corners = c->GetWorldCorners();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& w : corners) {
    // Going through world space takes scale and rotation into account; the result is the box
    // around the four transformed corners.
    Vector3 l = v->InverseTransformPoint(w);
    x0 = std::min(x0, l.x);
    y0 = std::min(y0, l.y);
    x1 = std::max(x1, l.x);
    y1 = std::max(y1, l.y);
  }
  // Content smaller than the view behaves as if it filled it around its pivot.
  Rect view = ViewBounds();
  Vector2 pivot = c->pivot();
  float w = x1 - x0, h = y1 - y0;
  if (w < view.width) {
    float d = view.width - w;
    x0 -= d * pivot.x;
    x1 += d * (1 - pivot.x);
  }
  if (h < view.height) {
    // With pivot.y 1, content 100 high in a view 300 high gains all 200 at the bottom, so it rests
    // against the top.
    float d = view.height - h;
    y0 -= d * pivot.y;
    y1 += d * (1 - pivot.y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect view = ViewBounds(), content = ContentBounds();
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float cmin = axis == 0 ? content.xMin() : content.yMin();
    float vmin = axis == 0 ? view.xMin() : view.yMin();
    float range = (axis == 0 ? content.width - view.width : content.height - view.height);
    // Content as large as the view has no scroll range to divide by, so the result is just 0 or 1.
    if (std::fabs(range) < 1e-4f) {
      out[axis] = vmin > cmin + 1e-4f ? 1.0f : 0.0f;
    } else {
      // With content 500 and view 200 the range is 300; content starting 150 before the view gives
      // 0.5.
      out[axis] = (vmin - cmin) / range;
    }
  }
  return out;
}

void ScrollRect::set_normalizedPosition(Vector2 v) {
  // The axes are set one after the other, so a single call can invoke onValueChanged twice.
  SetNormalized(v.x, 0);
  SetNormalized(v.y, 1);
}

void ScrollRect::SetNormalized(float value, int axis) {
  RectTransform* c = content_.get();
  if (!c) return;
  Rect view = ViewBounds(), content = ContentBounds();
  float cmin = axis == 0 ? content.xMin() : content.yMin();
  float vmin = axis == 0 ? view.xMin() : view.yMin();
  float range = axis == 0 ? content.width - view.width : content.height - view.height;
  // The inverse of normalizedPosition(): value 0.5 with a range of 300 puts the content's minimum
  // 150 before the view's.
  float wanted = vmin - value * range;
  float delta = wanted - cmin;
  if (std::fabs(delta) < 0.001f) return;
  Vector2 pos = c->anchoredPosition();
  // A view-space distance is added to an anchored position, which relies on the content's parent
  // having the view's scale and orientation.
  pos[axis] += delta;
  c->set_anchoredPosition(pos);
  // Leftover inertia would otherwise carry the content away from the position just set.
  velocity[axis] = 0;
  ReportIfMoved();
}

// Tests the content as if moved by delta, without moving it. With view 0 to 200 and content 0 to
// 500, a delta of 30 leaves a gap of 30 at the start, so the offset is -30. Axes that do not
// scroll keep offset 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Rect view = ViewBounds(), content = ContentBounds();
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float cmin = (axis == 0 ? content.xMin() : content.yMin()) + delta[axis];
    float cmax = (axis == 0 ? content.xMax() : content.yMax()) + delta[axis];
    float vmin = axis == 0 ? view.xMin() : view.yMin();
    float vmax = axis == 0 ? view.xMax() : view.yMax();
    if (cmin > vmin) {
      offset[axis] = vmin - cmin;
    } else if (cmax < vmax) {
      offset[axis] = vmax - cmax;
    }
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
  RectTransform* c = content_.get();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  // A locked axis keeps its current coordinate whatever the caller computed.
  if (!horizontal) anchored.x = now.x;
  if (!vertical) anchored.y = now.y;
  if (anchored != now) c->set_anchoredPosition(anchored);
  ReportIfMoved();
}

void ScrollRect::ReportIfMoved() {
  Vector2 n = normalizedPosition();
  if (n == lastNormalized_) return;
  // Stored before the callback runs, so a handler that moves the content again compares against
  // the current value.
  lastNormalized_ = n;
  onValueChanged.Invoke(n);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = viewRect();
  if (!isActiveAndEnabled() || !content_ || !v) return;
  Vector2 local;
  if (!RectUtil::ScreenPointToLocalPointInRectangle(v, e.position, RectUtil::EventCameraFor(gameObject()), local))
    return;
  // The pointer is kept in the view's space, because the content's own space moves along with the
  // drag.
  pointerStart_ = local;
  contentStart_ = content_->anchoredPosition();
  lastPosition_ = contentStart_;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* v = viewRect();
  if (!dragging_ || !content_ || !v) return;
  Vector2 local;
  if (!RectUtil::ScreenPointToLocalPointInRectangle(v, e.position, RectUtil::EventCameraFor(gameObject()), local))
    return;
  // Working from the start of the drag, not from the last event, lets the content follow the
  // pointer exactly again once it returns from beyond an edge.
  Vector2 position = contentStart_ + (local - pointerStart_);
  Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
  if (movementType == MovementType::Clamped) {
    position += offset;
  } else if (movementType == MovementType::Elastic) {
    Rect view = ViewBounds();
    // position + offset lies at the edge, and Rubber adds back a damped part of the excess: 100
    // past the edge of a 200 wide view shows as about 43.
    if (offset.x != 0) position.x = position.x + offset.x + Rubber(-offset.x, view.width);
    if (offset.y != 0) position.y = position.y + offset.y + Rubber(-offset.y, view.height);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content_) return;
  Vector2 delta{e.scrollDelta.x, -e.scrollDelta.y};
  // A vertical-only list scrolls with either wheel axis, whichever is larger.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  } else if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate then pulls it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
  SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content_.get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vector2() || velocity != Vector2()) && dt > 0) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        // Springs back a fixed fraction of the remaining way per elasticity period.
        float k = 1 - std::exp(-dt / std::max(elasticity, 0.001f) * 3.0f);
        // When dt equals elasticity, k is 1 - e^-3, so about 95% of the gap closes in that step.
        position[axis] += offset[axis] * k;
        // The exponential approach would never quite arrive, so the last half unit is covered at
        // once.
        if (std::fabs(offset[axis] * (1 - k)) < 0.5f) position[axis] += offset[axis] * (1 - k);
        velocity[axis] = 0;
      } else if (inertia) {
        // The rate is the fraction of velocity left after one second, whatever the frame rate: 0.1
        // leaves a tenth.
        velocity[axis] *= std::pow(decelerationRate, dt);
        // Cutting off slow movement lets the velocity reach exactly zero, which the condition
        // above needs to go idle.
        if (std::fabs(velocity[axis]) < 1) velocity[axis] = 0;
        position[axis] += velocity[axis] * dt;
      } else {
        velocity[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    Vector2 v = (c->anchoredPosition() - lastPosition_) / dt;
    // Blending smooths jumps between frames; at dt 0.02 the newest measurement weighs 0.2.
    velocity = Vector2::Lerp(velocity, v, dt * 10);
  }
  // Updated on every pass, dragging or not, so the next velocity covers one frame's movement only.
  lastPosition_ = c->anchoredPosition();
  ReportIfMoved();
}

// Takes the current position as the baseline, so enabling alone does not invoke the callback.
void ScrollRect::OnEnable() { lastNormalized_ = normalizedPosition(); }

}  // namespace engine
