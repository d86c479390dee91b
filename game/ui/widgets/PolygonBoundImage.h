#pragma once
// PolygonBoundImage: an image that accepts touches only inside the polygon
// collider on its object. Each mesh build resets the collider to a rectangle
// around the pivot with half-extents of a quarter of the image's size less
// 0.1 (for a centred pivot).

#include "engine/core/TypeName.h"
#include "engine/ui/Image.h"
#include "engine/ui/PolygonCollider2D.h"

class PolygonBoundImage final : public engine::Image {
  ENGINE_TYPE(PolygonBoundImage)

 public:
  PolygonBoundImage() = default;

  engine::PolygonCollider2D* polygon();
  // The screen point (z = 0) seen through the event camera as a world point,
  // tested against the collider; false without one.
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  engine::Ref<engine::PolygonCollider2D> _polygon;
};
