#pragma once
// PolygonCollider2D: a closed polygon in its object's local x-y plane, for
// shaped hit tests. OverlapPoint takes a world point, brings it into the
// object's local space and tests it against the polygon (even-odd rule;
// points on an edge count as inside).

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine {

class PolygonCollider2D final : public Behaviour {
  ENGINE_TYPE(PolygonCollider2D)

 public:
  PolygonCollider2D() = default;

  const std::vector<Vector2>& points() const { return points_; }
  void set_points(std::vector<Vector2> p) { points_ = std::move(p); }
  Vector2 offset;
  void set_offset(Vector2 o) { offset = o; }

  // Whether the world point lies in the polygon; false while disabled or with
  // fewer than three points.
  bool OverlapPoint(Vector2 world) const;
  // The same test in local coordinates.
  static bool Contains(const std::vector<Vector2>& polygon, Vector2 p);

 private:
  std::vector<Vector2> points_;
};

}  // namespace engine
