#pragma once
// AnimalPathMove: mirrors a sprite horizontally.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

class AnimalPathMove final : public engine::Behaviour {
  ENGINE_TYPE(AnimalPathMove)

 public:
  void FlipX();
};
