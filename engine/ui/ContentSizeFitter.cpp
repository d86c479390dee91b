/*
 * Fits a rectangle to its object's own minimum or preferred layout size, one axis at a time.
 * Setters and callbacks just mark the layout for rebuild; the resizing happens when the layout
 * pass calls Fit.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::set_horizontalFit(FitMode m) {
  if (horizontal_ == m) return;
  horizontal_ = m;
  SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode m) {
  if (vertical_ == m) return;
  vertical_ = m;
  SetDirty();
}

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontal_ : vertical_;
  Transform* t = transform();
  // An axis left Unconstrained keeps its size. The isRect check is what makes the cast below
  // valid.
  if (mode == FitMode::Unconstrained || !t || !t->isRect()) return;
  auto* rt = static_cast<RectTransform*>(t);
  float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetDirty() {
  if (!isActiveAndEnabled()) return;
  Transform* t = transform();
  if (t && t->isRect()) LayoutRebuilder::MarkLayoutForRebuild(static_cast<RectTransform*>(t));
}

}  // namespace engine
