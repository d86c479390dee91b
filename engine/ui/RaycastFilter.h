#pragma once
// Implemented by components that refine whether a pointer at a screen point
// hits the graphics of their object and of its descendants (shaped hit areas,
// masks). Asked only after the point lies inside the graphic's rectangle.

#include "engine/core/Vector.h"

namespace engine {

class Camera;

class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

}  // namespace engine
