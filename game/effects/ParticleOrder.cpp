/*
 * Collects the particle systems on waking and writes one sorting order to their renderers on
 * request.
 */
#include "game/effects/ParticleOrder.h"

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystemRenderer.h"

void ParticleOrder::Find() {
  ps.clear();
  for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false)) ps.emplace_back(p);
}

void ParticleOrder::Awake() { Find(); }

void ParticleOrder::ChangeParticleOrder(int order) {
  // Searches again when Awake found nothing or has not run yet.
  if (ps.empty()) Find();
  for (auto& p : ps)
    if (p)
      if (auto* r = p->renderer()) r->set_sortingOrder(order);
}
