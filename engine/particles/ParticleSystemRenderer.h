#pragma once
// ParticleSystemRenderer: draws the particles of the system on its object,
// ordered by sorting layer and order like any renderer: the system fills the
// mesh of the object's mesh filter (one is added when missing) with a square
// facing the camera's axis per particle, and this draws it with its material.

#include "engine/core/TypeName.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class ParticleSystemRenderer final : public MeshRenderer {
  ENGINE_TYPE(ParticleSystemRenderer)

 public:
  ParticleSystemRenderer() = default;
};

}  // namespace engine
