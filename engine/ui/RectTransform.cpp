/*
 * Computes a rectangle from its parent's rectangle, the anchors, the pivot and the size delta, and
 * caches it until something it depends on changes. The anchored position is not stored but derived
 * from the local position, so shape changes have to move the local position to preserve it. Shape
 * setters go through ChangeShape, which then notifies listeners and passes the change down to
 * child rectangles.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeCast.h"
#include "engine/ui/RectDimensionsListener.h"

namespace engine {
namespace {
// The comparison is exact, so even a tiny difference counts as a change and is passed on.
bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = parent();
  return p && p->isRect() ? static_cast<RectTransform*>(p) : nullptr;
}

Rect RectTransform::parentRect() const {
  RectTransform* p = parentRectTransform();
  return p ? p->rect() : Rect();
}

// Takes the parent rectangle as an argument so that ParentRectChanged can also evaluate it for an
// earlier parent. With a parent width of 400, anchors 0.25 to 0.75, a size delta of 20 and pivot
// 0.5, the width is 220 and x is -110.
Rect RectTransform::RectIn(const Rect& parent) const {
  Vector2 size{parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
               parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  return {parent.x + parent.width * ax, parent.y + parent.height * ay};
}

Rect RectTransform::rect() const {
  if (rectDirty_) {
    // Asking for the parent's rectangle cleans the whole chain of rectangles above first, which
    // upholds the rule that InvalidateRect relies on.
    lastRect_ = RectIn(parentRect());
    rectDirty_ = false;
  }
  return lastRect_;
}

void RectTransform::InvalidateRect() {
  // A dirty rectangle has only dirty rectangles below it, so the walk can stop here. It also stops
  // at plain transforms, because a rectangle under one uses a zero parent rectangle and does not
  // depend on this one.
  if (rectDirty_) return;
  rectDirty_ = true;
  if (GameObject* go = gameObject())
    for (const auto& child : go->children())
      if (Transform* t = child->transform(); t && t->isRect()) static_cast<RectTransform*>(t)->InvalidateRect();
}

void RectTransform::OnParentLinkChanged() {
  Transform::OnParentLinkChanged();
  InvalidateRect();
}

Vector2 RectTransform::anchoredPosition() const {
  Vector3 p = localPosition();
  return Vector2(p.x, p.y) - AnchorReference(parentRect());
}

void RectTransform::set_anchoredPosition(Vector2 v) {
  Vector2 ref = AnchorReference(parentRect());
  Vector3 p = localPosition();
  set_localPosition({ref.x + v.x, ref.y + v.y, p.z});
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, localPosition().z};
}

void RectTransform::set_anchoredPosition3D(Vector3 v) {
  Vector2 ref = AnchorReference(parentRect());
  set_localPosition({ref.x + v.x, ref.y + v.y, v.z});
}

// The old rectangle and anchored position must be read before the field is written, since both
// depend on it. The cache must be dropped before AfterRectChange, or that would compare the old
// rectangle with itself.
void RectTransform::ChangeShape(Vector2& field, Vector2 value) {
  Rect before = rect();
  Vector2 keep = anchoredPosition();
  field = value;
  InvalidateRect();
  set_anchoredPosition(keep);
  AfterRectChange(before);
}

void RectTransform::set_anchorMin(Vector2 v) { ChangeShape(anchorMin_, v); }
void RectTransform::set_anchorMax(Vector2 v) { ChangeShape(anchorMax_, v); }
void RectTransform::set_pivot(Vector2 v) { ChangeShape(pivot_, v); }
void RectTransform::set_sizeDelta(Vector2 v) { ChangeShape(sizeDelta_, v); }

// Uses the size delta, not the full size, because offsets are measured from the anchors. With
// anchors 0 to 1, a size delta of -20, pivot 0.5 and anchored position 0, offsetMin is 10 and
// offsetMax is -10.
Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

void RectTransform::set_offsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  Vector2 size = sizeDelta_ - offset;
  // Moves the pivot just enough to leave the upper-right corner in place. At pivot 0.5, raising
  // offsetMin.x by 10 takes 10 off the width and shifts the position by 5.
  Vector2 pos = anchoredPosition() + Vector2(offset.x * (1 - pivot_.x), offset.y * (1 - pivot_.y));
  set_sizeDelta(size);
  set_anchoredPosition(pos);
}

Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::set_offsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  Vector2 size = sizeDelta_ + offset;
  // The mirror case: the lower-left corner stays, so the position shifts by the pivot's share of
  // the offset.
  Vector2 pos = anchoredPosition() + Vector2(offset.x * pivot_.x, offset.y * pivot_.y);
  set_sizeDelta(size);
  set_anchoredPosition(pos);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  auto corners = GetLocalCorners();
  Matrix4x4 m = localToWorldMatrix();
  for (auto& c : corners) c = m.MultiplyPoint3x4(c);
  return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Rect parent = parentRect();
  float parentSize = i == 0 ? parent.width : parent.height;
  Vector2 delta = sizeDelta_;
  // Solves the size formula in RectIn for the size delta: for size 250 in a parent of 400 with
  // anchors 0.25 to 0.75, it becomes 50.
  delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  set_sizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  float anchor = fromEnd ? 1.0f : 0.0f;
  Vector2 amin = anchorMin_, amax = anchorMax_;
  // With both anchors on the same edge the parent contributes nothing to the size, so the size
  // delta equals the requested size.
  amin[axis] = anchor;
  amax[axis] = anchor;
  set_anchorMin(amin);
  set_anchorMax(amax);
  Vector2 delta = sizeDelta_;
  delta[axis] = size;
  set_sizeDelta(delta);
  Vector2 pos = anchoredPosition();
  // The inset is measured to the near side, so the pivot's distance from that side is added. For
  // the right edge, inset 10, size 100 and pivot 0.5 give -60.
  pos[axis] = fromEnd ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
  set_anchoredPosition(pos);
}

void RectTransform::AfterRectChange(const Rect& before) {
  Rect now = rect();
  // Ends the downward walk where nothing changed. The rectangle is relative to its own pivot, so a
  // pure move does not count as a change.
  if (SameRect(before, now)) return;
  if (GameObject* go = gameObject()) {
    for (const auto& c : go->components()) {
      if (!c || c.get() == this || !c->isActiveAndEnabled()) continue;
      if (auto* l = TypeCast<RectDimensionsListener>(c.get())) l->OnRectTransformDimensionsChange();
    }
    for (const auto& child : go->children()) {
      Transform* t = child->transform();
      if (t->isRect()) static_cast<RectTransform*>(t)->ParentRectChanged(before, now);
    }
  }
}

void RectTransform::ParentRectChanged(const Rect& oldParent, const Rect& newParent) {
  // The cache no longer holds the old rectangle, so it is worked out again from the old parent.
  Rect before = RectIn(oldParent);
  // Shifting by the movement of the reference point keeps the anchored position. If a child is
  // anchored to a right edge that moves from 200 to 300, its local x grows by 100.
  Vector2 shift = AnchorReference(newParent) - AnchorReference(oldParent);
  if (shift.x != 0 || shift.y != 0) {
    Vector3 p = localPosition();
    set_localPosition({p.x + shift.x, p.y + shift.y, p.z});
  }
  AfterRectChange(before);
}

void RectTransform::OnTransformParentChanged() { AfterRectChange(lastRect_); }

void RectTransform::CopyFrom(const Transform& other) {
  Transform::CopyFrom(other);
  if (other.isRect()) {
    const auto& o = static_cast<const RectTransform&>(other);
    // Written directly rather than through the setters, so copying notifies no listeners from here
    // and does not adjust the local position for the new anchors.
    anchorMin_ = o.anchorMin_;
    anchorMax_ = o.anchorMax_;
    pivot_ = o.pivot_;
    sizeDelta_ = o.sizeDelta_;
  }
  InvalidateRect();
}

RectTransform* EnsureRectTransform(GameObject* go) {
  if (!go) return nullptr;
  Transform* t = go->transform();
  if (t->isRect()) return static_cast<RectTransform*>(t);
  return static_cast<RectTransform*>(go->ReplaceTransform(std::make_unique<RectTransform>()));
}

}  // namespace engine
