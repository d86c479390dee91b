/*
 * Stores the layout overrides and, when a value really changes, asks LayoutRebuilder to lay the
 * object out again.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void LayoutElement::set_ignoreLayout(bool v) {
  if (ignoreLayout_ == v) return;
  ignoreLayout_ = v;
  SetDirty();
}

void LayoutElement::set_layoutPriority(int v) {
  if (layoutPriority_ == v) return;
  layoutPriority_ = v;
  SetDirty();
}

void LayoutElement::Set(float& field, float v) {
  if (field == v) return;
  field = v;
  SetDirty();
}

void LayoutElement::SetDirty() {
  // An inactive element queues nothing, and objects without a RectTransform are passed over below.
  if (!isActiveAndEnabled()) return;
  Transform* t = transform();
  if (t && t->isRect()) LayoutRebuilder::MarkLayoutForRebuild(static_cast<RectTransform*>(t));
}

}  // namespace engine
