#pragma once
// ParticleMatFlush: keeps the particle effects inside a list's cells clipped
// by the list's MyMask. Cells are made and reused as the list scrolls, after
// the mask last pushed its rectangle, so each cell that comes into view gets
// the rectangle then; cells leaving the view are left alone. Both the mask
// and the list control are found on this object at first use. Main thread
// only.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/scroll/ScrollList.h"
#include "game/ui/widgets/MyMask.h"

class ParticleMatFlush final : public engine::Behaviour {
  ENGINE_TYPE(ParticleMatFlush)

 public:
  ParticleMatFlush() = default;

  MyMask* mask();
  engine::ScrollList* es();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnCellVisibilityChanged(engine::ScrollCell* cell, bool visible);

  engine::Ref<MyMask> _mask;
  engine::Ref<engine::ScrollList> _es;
  // The list subscribed to while enabled, and the subscription's id.
  engine::Ref<engine::ScrollList> subscribed_;
  int subscription_ = 0;
};
