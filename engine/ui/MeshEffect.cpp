#include "engine/ui/MeshEffect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

Graphic* MeshEffect::graphic() const { return GetComponent<Graphic>(); }

void MeshEffect::Refresh() const {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void MeshEffect::OnEnable() { Refresh(); }

void MeshEffect::OnDisable() { Refresh(); }

}  // namespace engine
