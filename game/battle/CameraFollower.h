#pragma once
// CameraFollower: keeps an orthographic camera smoothly on a target, its
// centre inside a bound chosen so the whole view stays within a world
// rectangle, and converts screen points into a transform's local space.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Camera.h"

class CameraFollower final : public engine::Behaviour {
  ENGINE_TYPE(CameraFollower)

 public:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  void SetTarget(engine::Transform* tr);
  void SetBound(float x, float y, float z, float w);
  // The screen point in tr's local plane; (0, 0) without tr.
  engine::Vector2 ScreenToLocalPoint(engine::Transform* tr, float x, float y);
  void SetCullingMask(int mask);

  float smooth = 0;
  engine::Vector3 _offset;

  const engine::Rect& bound() const { return _bound; }

 private:
  engine::Vector3 Clamped(engine::Vector3 p) const;

  engine::Rect _bound;
  engine::Ref<engine::Transform> _target;
  engine::Ref<engine::Camera> _cam;
  float _wDiff = 0;
  float _hDiff = 0;
  bool _clickable = true;
};
