/*
 * Walks the polygon's edges once, returning early for a point on an edge and otherwise toggling a
 * flag at each crossing to the point's right.
 */
#include "engine/ui/PolygonCollider2D.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool PolygonCollider2D::Contains(const std::vector<Vector2>& polygon, Vector2 p) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    Vector2 a = polygon[i], b = polygon[j];
    // On the edge a-b: collinear and within its bounds.
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    // The cross product grows with the edge's length, so the tolerance is scaled by it too.
    if (std::fabs(cross) <= 1e-5f * std::max(1.0f, std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) &&
        p.x >= std::min(a.x, b.x) - 1e-5f && p.x <= std::max(a.x, b.x) + 1e-5f && p.y >= std::min(a.y, b.y) - 1e-5f &&
        p.y <= std::max(a.y, b.y) + 1e-5f)
      return true;
    // The strict comparison on both ends counts a shared vertex once and skips horizontal edges,
    // which would divide by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

bool PolygonCollider2D::OverlapPoint(Vector2 world) const {
  if (!isActiveAndEnabled()) return false;
  Vector3 local = transform()->InverseTransformPoint({world.x, world.y, transform()->position().z});
  return Contains(points_, {local.x - offset.x, local.y - offset.y});
}

}  // namespace engine
