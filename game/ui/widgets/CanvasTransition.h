#pragma once
// CanvasTransition: on the root canvas, fits screens narrower than the
// reference resolution by matching width and enlarging the canvas camera's
// view; other screens match height at the usual orthographic size of 5.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

class CanvasTransition final : public engine::Behaviour {
  ENGINE_TYPE(CanvasTransition)

 public:
  CanvasTransition() = default;

  void Transition();
  void Awake() override { Transition(); }
};
