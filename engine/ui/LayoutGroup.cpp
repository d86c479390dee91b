/*
 * Does the work shared by layout groups: collecting the children, aligning content and writing
 * child rectangles. The horizontal calculation must run first, because it alone refills the child
 * list that rectChildren hands out.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* LayoutGroup::rect() const {
  Transform* t = transform();
  return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  children_.clear();
  Transform* t = transform();
  if (!t) return;
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* c = t->GetChild(i);
    if (!c->isRect() || !c->gameObject()->activeInHierarchy()) continue;
    bool ignored = false;
    for (LayoutElement* e : c->gameObject()->GetComponents<LayoutElement>())
      if (e->isActiveAndEnabled() && e->ignoreLayout()) ignored = true;
    if (!ignored) children_.push_back(static_cast<RectTransform*>(c));
  }
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  // Reads the enum as rows of three: 5 gives column 2 and row 1, so 1 across and 0.5 down.
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  RectTransform* r = rect();
  float available = r ? (axis == 0 ? r->rect().width : r->rect().height) : 0;
  // Width 100, content 60 and padding 10 on both sides leave 20; centred content starts at 10 + 10
  // = 20. Overflowing content makes this negative, and centre or end alignment then starts before
  // the padding.
  float surplus = available - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  total_[axis][0] = min;
  total_[axis][1] = preferred;
  total_[axis][2] = flexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  child->set_anchorMin({0, 1});
  child->set_anchorMax({0, 1});
  // Only the given axis is changed, so the horizontal and vertical passes do not undo each other.
  Vector2 sd = child->sizeDelta();
  if (size >= 0) {
    sd[axis] = size;
    child->set_sizeDelta(sd);
  } else {
    size = sd[axis];
  }
  Vector2 p = child->anchoredPosition();
  // pos runs down from the top while y points up: pos 10, size 40 and pivot 0.5 give y = -30.
  p[axis] = axis == 0 ? pos + size * child->pivot().x : -pos - size * (1 - child->pivot().y);
  child->set_anchoredPosition(p);
}

void LayoutGroup::SetDirty() {
  if (!isActiveAndEnabled()) return;
  if (RectTransform* r = rect()) LayoutRebuilder::MarkLayoutForRebuild(r);
}

}  // namespace engine
