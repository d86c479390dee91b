/*
 * Changing the maskable flag dirties the material only; the mesh is kept.
 */
#include "engine/ui/MaskableGraphic.h"

namespace engine {

void MaskableGraphic::set_maskable(bool v) {
  if (maskable_ == v) return;
  maskable_ = v;
  SetMaterialDirty();
}

}  // namespace engine
