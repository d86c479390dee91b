#pragma once
// BloodController: a health bar that follows its target in the plane and
// shows the health as the fill of its child "Image".

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/ui/Image.h"

class BloodController final : public engine::Behaviour {
  ENGINE_TYPE(BloodController)

 public:
  void Awake() override;
  void LateUpdate() override;

  void SetTarget(engine::Transform* tr);
  void SetAmount(float amount);
  void SetAmount(float amount, float duration);

  engine::Ref<engine::Transform> target;

 private:
  // Moves to the target; unless always, only by a step of at least ~0.0316.
  void Follow(bool always);
  engine::Ref<engine::Image> _img;
};
