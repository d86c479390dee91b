#pragma once
// MeshEffect: base of the components that modify the mesh of the graphic on
// their object. Enabling, disabling or changing one re-meshes the graphic.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/MeshModifier.h"

namespace engine {

class Graphic;

class MeshEffect : public Behaviour, public MeshModifier {
  ENGINE_TYPE(MeshEffect)

 public:
  // The graphic on the same object, or null.
  Graphic* graphic() const;
  void OnEnable() override;
  void OnDisable() override;
  void OnDidApplyAnimationProperties() { Refresh(); }

 protected:
  MeshEffect() = default;
  // Re-meshes the graphic (call after changing a setting).
  void Refresh() const;
};

}  // namespace engine
