/*
 * Resizes the particle systems found under the object on first use, either through their
 * transforms or through their start values.
 */
#include "game/effects/ParticleScaler.h"

#include "engine/core/GameObject.h"

void ParticleScaler::Cache() {
  if (cached_) return;
  cached_ = true;
  for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false)) _particles.emplace_back(p);
}

void ParticleScaler::ScaleParticle(float factor, bool isGo) {
  Cache();
  for (auto& p : _particles)
    if (p) p->transform()->set_localScale({factor, factor, factor});
  if (isGo) transform()->set_localScale({factor, factor, factor});
}

// Factors compound on the particle values but replace the object's scale: two calls with 2 leave
// startSize 4 times as large and localScale at 2.
void ParticleScaler::FlushScale(float scale, bool isGo) {
  if (scale <= 0) return;
  Cache();
  for (auto& p : _particles) {
    if (!p) continue;
    p->startSpeed *= scale;
    p->startSize *= scale;
    p->gravityModifier *= scale;
  }
  if (isGo) transform()->set_localScale({scale, scale, scale});
}
