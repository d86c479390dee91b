/*
 * Limits touches to a polygon collider whose points are rewritten whenever the image builds its
 * mesh.
 */
#include "game/ui/widgets/PolygonBoundImage.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

engine::PolygonCollider2D* PolygonBoundImage::polygon() {
  if (!_polygon && gameObject()) _polygon = gameObject()->GetComponent<engine::PolygonCollider2D>();
  return _polygon.get();
}

void PolygonBoundImage::OnPopulateMesh(engine::VertexHelper& vh) {
  engine::Image::OnPopulateMesh(vh);
  engine::PolygonCollider2D* p = polygon();
  engine::RectTransform* rt = rectTransform();
  if (!p || !rt) return;
  engine::Rect r = rt->rect();
  // With a centred pivot and a 100 by 40 image, r.x is -50 and r.y is -20, so a = -24.9 and b =
  // -9.9. Both are negative, so the first point (-a, -b) is the top right one, (24.9, 9.9).
  float a = r.x * 0.5f + 0.1f, b = r.y * 0.5f + 0.1f;
  p->set_points({{-a, -b}, {a, -b}, {a, b}, {-a, b}});
}

bool PolygonBoundImage::IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) {
  engine::PolygonCollider2D* p = polygon();
  if (!p) return false;
  engine::Vector3 world = eventCamera ? eventCamera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0})
                                      : engine::Vector3{screenPoint.x, screenPoint.y, 0};
  return p->OverlapPoint({world.x, world.y});
}
