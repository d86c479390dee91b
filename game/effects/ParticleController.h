#pragma once
// ParticleController: plays, stops and orders every particle system under its
// object (inactive ones included), found once on first use.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"

#include <optional>
#include <string>
#include <vector>

class ParticleController final : public engine::Behaviour {
  ENGINE_TYPE(ParticleController)

 public:
  void Play();
  void Stop();
  void AddSortingOrder(int add);
  // Shifts every renderer so the first one's order becomes sort.
  void SetSortingOrder(int sort);
  void SetSortingLayer(const std::optional<std::string>& layer);

 private:
  void Cache();

  bool cached_ = false;
  std::vector<engine::Ref<engine::ParticleSystem>> _particles;
  std::vector<engine::Ref<engine::ParticleSystemRenderer>> _renderers;
};
