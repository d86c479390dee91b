/*
 * Publishes the mask's world rectangle to particle renderers whenever the mask is enabled or
 * resized. Corner 0 supplies the minimum and corner 2 the maximum.
 */
#include "game/ui/widgets/MyMask.h"

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"

std::array<engine::Vector3, 4> MyMask::corners;

engine::MaterialPropertyBlock& MyMask::block() {
  static engine::MaterialPropertyBlock b;
  return b;
}

engine::RectTransform* MyMask::rt() {
  if (!_rt) _rt = engine::EnsureRectTransform(gameObject());
  return _rt.get();
}

void MyMask::OnEnable() {
  engine::Mask::OnEnable();
  RebuildMats(transform());
}

void MyMask::OnRectTransformDimensionsChange() {
  engine::Mask::OnRectTransformDimensionsChange();
  RebuildMats(transform());
}

void MyMask::RebuildMats(engine::Transform* tr) {
  // The rectangle is always this mask's own; tr only chooses which effects receive it.
  if (!tr || !rt()) return;
  corners = rt()->GetWorldCorners();
  auto& b = block();
  b.SetFloat("_MinX", corners[0].x);
  b.SetFloat("_MinY", corners[0].y);
  b.SetFloat("_MaxX", corners[2].x);
  b.SetFloat("_MaxY", corners[2].y);
  // Inactive systems are left out, so one activated later gets the values at the next rebuild.
  for (engine::ParticleSystem* ps : tr->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false))
    if (engine::ParticleSystemRenderer* r = ps->renderer()) r->SetPropertyBlock(b);
}
