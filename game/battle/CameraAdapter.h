#pragma once
// CameraAdapter: widens a perspective camera's field of view on screens taller
// than 16:9, so the framing survives tall phones.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

class CameraAdapter final : public engine::Behaviour {
  ENGINE_TYPE(CameraAdapter)

 public:
  void Awake() override;
  // 35 degrees up to 16:9 (height over width), growing linearly to 42 at
  // about 2.083:1 and staying there.
  static float FieldOfViewFor(int width, int height);
};
