/*
 * Switching an effect first has the graphic refresh its modifiers and then marks its vertices
 * dirty; on an object without a graphic nothing happens.
 */
#include "engine/ui/MeshEffect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

Graphic* MeshEffect::graphic() const { return GetComponent<Graphic>(); }

void MeshEffect::Refresh() const {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void MeshEffect::OnEnable() {
  if (Graphic* g = graphic()) g->RefreshModifiers();
  Refresh();
}

void MeshEffect::OnDisable() {
  if (Graphic* g = graphic()) g->RefreshModifiers();
  Refresh();
}

}  // namespace engine
