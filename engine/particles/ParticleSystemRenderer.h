#pragma once
// ParticleSystemRenderer: draws the particles of the system on its object,
// ordered by sorting layer and order like any renderer.

#include "engine/core/TypeName.h"
#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {
  ENGINE_TYPE(ParticleSystemRenderer)

 public:
  ParticleSystemRenderer() = default;
};

}  // namespace engine
