/*
 * Applies each call to component lists that Cache gathers on first need and then keeps, so
 * children added later are not reached.
 */
#include "game/effects/ParticleController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void ParticleController::Cache() {
  if (cached_) return;
  // Set even when nothing is found, so an empty result is not searched again.
  cached_ = true;
  for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) _particles.emplace_back(p);
  for (auto* r : gameObject()->GetComponentsInChildren<engine::ParticleSystemRenderer>(true))
    _renderers.emplace_back(r);
}

void ParticleController::Play() {
  Cache();
  for (auto& p : _particles)
    if (p) p->Play();
}

void ParticleController::Stop() {
  Cache();
  for (auto& p : _particles)
    if (p) p->Stop();
}

void ParticleController::AddSortingOrder(int add) {
  if (add == 0) return;
  Cache();
  for (auto& r : _renderers)
    if (r) r->set_sortingOrder(r->sortingOrder() + add);
}

void ParticleController::SetSortingOrder(int sort) {
  Cache();
  if (_renderers.empty() || !_renderers.front()) return;
  // One shared shift keeps the relative order: 2, 5, 3 with sort 10 shifts by 8 to 10, 13, 11.
  int shift = sort - _renderers.front()->sortingOrder();
  if (shift == 0) return;
  for (auto& r : _renderers)
    if (r) r->set_sortingOrder(r->sortingOrder() + shift);
}

void ParticleController::SetSortingLayer(const std::optional<std::string>& layer) {
  if (!layer || layer->empty()) return engine::Log::Error("error,layer is null");
  Cache();
  for (auto& r : _renderers)
    if (r) r->set_sortingLayerName(*layer);
}
