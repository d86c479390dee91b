#pragma once
// ParticleOrder: gives every active particle system's renderer one order.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/particles/ParticleSystem.h"

#include <vector>

class ParticleOrder final : public engine::Behaviour {
  ENGINE_TYPE(ParticleOrder)

 public:
  void Awake() override;
  void ChangeParticleOrder(int order);

 private:
  void Find();
  std::vector<engine::Ref<engine::ParticleSystem>> ps;
};
