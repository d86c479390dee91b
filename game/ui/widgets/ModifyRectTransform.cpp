/*
 * Sets a rectangle's width, looking the rectangle up on demand if Awake has not run.
 */
#include "game/ui/widgets/ModifyRectTransform.h"

void ModifyRectTransform::Awake() { rect = engine::EnsureRectTransform(gameObject()); }

void ModifyRectTransform::ModifyWidth(float width) {
  if (!rect) rect = engine::EnsureRectTransform(gameObject());
  if (rect) rect->set_sizeDelta({width, rect->rect().height});
}
