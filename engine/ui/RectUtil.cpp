/*
 * Turns a screen point into a ray, intersects it with the rectangle's plane and brings the hit
 * into local space. The containment test builds on the local-point query, which builds on the
 * world-point query, so a null rectangle or a parallel ray makes all three return false.
 */
#include "engine/ui/RectUtil.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

bool RectUtil::ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vector2 sp, const Camera* cam,
                                                  Vector3& world) {
  if (!rt) return false;
  Vector3 origin, dir;
  if (cam) {
    cam->ScreenPointToRay(sp, origin, dir);
  } else {
    origin = {sp.x, sp.y, -1000.0f};
    dir = {0, 0, 1};
  }
  Vector3 normal = rt->rotation() * Vector3::forward();
  float denom = Vector3::Dot(normal, dir);
  // Near zero the ray runs along the plane, and the division below would give a huge or infinite
  // distance.
  if (std::fabs(denom) < 1e-6f) return false;
  // t may be negative, so the overlay ray's start depth does not limit what it meets. An unrotated
  // rectangle at z 0 gives t = 1000.
  float t = Vector3::Dot(rt->position() - origin, normal) / denom;
  world = origin + dir * t;
  return true;
}

bool RectUtil::ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 sp, const Camera* cam,
                                                  Vector2& local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rt, sp, cam, world)) return false;
  Vector3 l = rt->InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

bool RectUtil::RectangleContainsScreenPoint(const RectTransform* rt, Vector2 sp, const Camera* cam, Vector4 padding) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rt, sp, cam, local)) return false;
  Rect r = rt->rect();
  // Positive padding shrinks the rectangle and negative padding enlarges it: a left edge at -50
  // with padding.x 10 moves to -40.
  Rect padded = Rect::MinMax(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z, r.yMax() - padding.w);
  return padded.Contains(local);
}

Vector2 RectUtil::WorldToScreenPoint(const Camera* cam, Vector3 world) {
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

Camera* RectUtil::EventCameraFor(const GameObject* go) {
  Canvas* found = nullptr;
  // The walk does not stop at the first canvas, so the outermost active one wins.
  for (const GameObject* g = go; g; g = g->parent())
    if (Canvas* c = g->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) found = c;
  return found ? found->eventCamera() : nullptr;
}

}  // namespace engine
