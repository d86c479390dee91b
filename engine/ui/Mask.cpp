/*
 * Flags the graphic on the same object as the masking one and dirties its material when the mask
 * is switched or showMaskGraphic changes. Raycasts are filtered separately, against the rectangle
 * alone.
 */
#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtil.h"

namespace engine {

RectTransform* Mask::rectTransform() const {
  Transform* t = transform();
  return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
}

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const { return isActiveAndEnabled() && graphic() != nullptr; }

void Mask::set_showMaskGraphic(bool v) {
  if (v == showMaskGraphic_) return;
  showMaskGraphic_ = v;
  Refresh();
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) {
  // A mask that is not clipping must accept every point, or it would block hits on the graphics
  // below it.
  if (!MaskEnabled()) return true;
  return RectUtil::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

void Mask::Refresh() {
  if (Graphic* g = graphic()) {
    // OnEnable and OnDisable share this, so isActiveAndEnabled() has to report the new state
    // already when they run.
    if (auto* mg = dynamic_cast<MaskableGraphic*>(g)) mg->isMaskingGraphic = isActiveAndEnabled();
    g->SetMaterialDirty();
  }
}

void Mask::OnEnable() { Refresh(); }

void Mask::OnDisable() { Refresh(); }

}  // namespace engine
