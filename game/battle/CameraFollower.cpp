/*
 * SetTarget jumps to the target at once, and LateUpdate then glides after it; both pass the
 * position through Clamped. Start measures half the view and SetBound shrinks the bound by it, so
 * SetBound has to come after Start.
 */
#include "game/battle/CameraFollower.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

using engine::Vector3;

void CameraFollower::Awake() { _cam = GetComponent<engine::Camera>(); }

void CameraFollower::Start() {
  if (!_cam) return;
  _hDiff = _cam->orthographicSize;
  int h = engine::Screen::height();
  // orthographicSize is half the view's height, so this is half its width: size 5 at 1920x1080
  // gives 8.89.
  _wDiff = h > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(h) * _cam->orthographicSize : 0;
}

void CameraFollower::SetBound(float x, float y, float z, float w) {
  // z and w are a width and a height. With half sizes 8.89 and 5, (0, 0, 40, 20) lets the centre
  // move from 8.89 to 31.11 in x and from 5 to 15 in y.
  _bound = engine::Rect(x + _wDiff, y + _hDiff, z - 2 * _wDiff, w - 2 * _hDiff);
}

namespace {
float ClampRange(float v, float a, float width) {
  if (v < a) return a;
  if (v > a + width) return a + width;
  return v;
}
}  // namespace

Vector3 CameraFollower::Clamped(Vector3 p) const {
  return {ClampRange(p.x, _bound.x, _bound.width), ClampRange(p.y, _bound.y, _bound.height), p.z};
}

void CameraFollower::SetTarget(engine::Transform* tr) {
  _target = tr;
  if (!tr) return;
  Vector3 t = tr->position();
  transform()->set_position(Clamped({t.x + _offset.x, t.y + _offset.y, _offset.z}));
}

void CameraFollower::LateUpdate() {
  engine::Transform* target = _target.get();
  if (!target) return;
  Vector3 t = target->position();
  // _offset.z is the camera's own z, not a distance from the target.
  Vector3 goal(t.x + _offset.x, t.y + _offset.y, _offset.z);
  Vector3 current = transform()->position();
  Vector3 d = goal - current;
  // The distance is squared, so following rests within 0.1 units of the goal.
  if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f) return;
  // The cap at 1 keeps a long frame from overshooting.
  float k = std::clamp(engine::Time::deltaTime() * smooth, 0.0f, 1.0f);
  transform()->set_position(Clamped(current + d * k));
}

engine::Vector2 CameraFollower::ScreenToLocalPoint(engine::Transform* tr, float x, float y) {
  if (!tr) {
    engine::Log::Error("tr is null");
    return {};
  }
  if (!_cam) return {};
  Vector3 world = _cam->ScreenToWorldPoint({x, y, 0});
  Vector3 local = tr->InverseTransformPoint(world);
  return {local.x, local.y};
}

void CameraFollower::SetCullingMask(int mask) {
  if (_cam) _cam->cullingMask = mask;
}
