#pragma once
// ModifyRectTransform: a width setter for scripts and animations.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/RectTransform.h"

class ModifyRectTransform final : public engine::Behaviour {
  ENGINE_TYPE(ModifyRectTransform)

 public:
  ModifyRectTransform() = default;

  engine::Ref<engine::RectTransform> rect;

  // Size delta becomes (width, the current rectangle height).
  void ModifyWidth(float width);
  void Awake() override;
};
