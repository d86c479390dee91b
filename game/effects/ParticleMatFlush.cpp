/*
 * Subscribes to the list's visibility event while enabled and has the mask, if there is one,
 * rebuild the materials under a cell that becomes visible.
 */
#include "game/effects/ParticleMatFlush.h"

#include "engine/core/GameObject.h"

MyMask* ParticleMatFlush::mask() {
  if (!_mask) _mask = GetComponent<MyMask>();
  return _mask.get();
}

engine::ScrollList* ParticleMatFlush::es() {
  if (!_es) _es = GetComponent<engine::ScrollList>();
  return _es.get();
}

void ParticleMatFlush::OnEnable() {
  engine::ScrollList* list = es();
  // A list already subscribed to is kept, so a repeated enable adds no second listener.
  if (!list || subscribed_) return;
  engine::Ref<ParticleMatFlush> self(this);
  subscription_ = list->cellViewVisibilityChanged.AddListener([self](engine::ScrollCell* cell, bool visible) {
    if (ParticleMatFlush* flush = self.get()) flush->OnCellVisibilityChanged(cell, visible);
  });
  subscribed_ = list;
}

void ParticleMatFlush::OnDisable() {
  // Removal goes to the list that issued the id, whatever es() would find now.
  if (engine::ScrollList* list = subscribed_.get()) list->cellViewVisibilityChanged.RemoveListener(subscription_);
  subscribed_ = nullptr;
  subscription_ = 0;
}

void ParticleMatFlush::OnCellVisibilityChanged(engine::ScrollCell* cell, bool visible) {
  if (!visible || !cell) return;
  if (MyMask* m = mask()) m->RebuildMats(cell->transform());
}
