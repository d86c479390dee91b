#pragma once
// PlayParticleCtr: plays and orders the particle systems and renderers of any
// kind under root (or its own object), found once on first use: a root set
// afterwards is not seen.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <optional>
#include <string>
#include <vector>

class PlayParticleCtr final : public engine::Behaviour {
  ENGINE_TYPE(PlayParticleCtr)

 public:
  void Play();
  void Stop();
  void AddSortOrder(int add);
  void SetSortingLayer(const std::optional<std::string>& layer);

  engine::Transform* root() const { return root_.get(); }
  void set_root(engine::Transform* t) { root_ = t; }

 private:
  void Cache();

  engine::Ref<engine::Transform> root_;
  bool cached_ = false;
  std::vector<engine::Ref<engine::ParticleSystem>> _particles;
  std::vector<engine::Ref<engine::Renderer>> _renderers;
};
