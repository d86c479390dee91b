#pragma once
// ParticleScaler: scales the active particle systems under its object.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/particles/ParticleSystem.h"

#include <vector>

class ParticleScaler final : public engine::Behaviour {
  ENGINE_TYPE(ParticleScaler)

 public:
  void ScaleParticle(float factor, bool isGo = true);
  // scale > 0 only: start speed, size and gravity multiplied by scale.
  void FlushScale(float scale, bool isGo);

 private:
  void Cache();
  bool cached_ = false;
  std::vector<engine::Ref<engine::ParticleSystem>> _particles;
};
