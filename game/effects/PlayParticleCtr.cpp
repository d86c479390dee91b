/*
 * Starts, stops and sorts the effects below one root through lists gathered on first use and kept
 * from then on.
 */
#include "game/effects/PlayParticleCtr.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void PlayParticleCtr::Cache() {
  if (cached_) return;
  cached_ = true;
  engine::GameObject* under = root_ ? root_->gameObject() : gameObject();
  // Inactive children are included, so one activated later is covered although the search never
  // repeats.
  for (auto* p : under->GetComponentsInChildren<engine::ParticleSystem>(true)) _particles.emplace_back(p);
  for (auto* r : under->GetComponentsInChildren<engine::Renderer>(true)) _renderers.emplace_back(r);
}

void PlayParticleCtr::Play() {
  Cache();
  for (auto& p : _particles)
    if (p) p->Play();
}

void PlayParticleCtr::Stop() {
  Cache();
  for (auto& p : _particles)
    if (p) p->Stop();
}

// The add is relative, which keeps the renderers' order among themselves: 1 and 3 with add 10
// become 11 and 13.
void PlayParticleCtr::AddSortOrder(int add) {
  Cache();
  for (auto& r : _renderers)
    if (r) r->set_sortingOrder(r->sortingOrder() + add);
}

void PlayParticleCtr::SetSortingLayer(const std::optional<std::string>& layer) {
  if (!layer || layer->empty()) return engine::Log::Error("error,layer is null");
  Cache();
  for (auto& r : _renderers)
    if (r) r->set_sortingLayerName(*layer);
}
