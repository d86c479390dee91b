/*
 * Negates the local x scale, so a second call undoes the first.
 */
#include "game/battle/AnimalPathMove.h"

#include "engine/core/Transform.h"

void AnimalPathMove::FlipX() {
  engine::Vector3 s = transform()->localScale();
  transform()->set_localScale({-s.x, s.y, s.z});
}
