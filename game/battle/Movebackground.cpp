/*
 * Scrolls an upper and a lower pair of tiles left at separate speeds. StartMove resets the tiles
 * and starts the motion; Update then moves them until isNeedMove is cleared.
 */
#include "game/battle/Movebackground.h"

#include "engine/core/Time.h"

using engine::Transform;
using engine::Vector3;

void Movebackground::FindTiles() {
  Transform* self = transform();
  if (!shang_01) shang_01 = self->Find("shang_01");
  if (!shang_02) shang_02 = self->Find("shang_02");
  if (!xia_01) xia_01 = self->Find("xia_01");
  if (!xia_02) xia_02 = self->Find("xia_02");
}

void Movebackground::Start() { FindTiles(); }

void Movebackground::StartMove(float s, float ss) {
  FindTiles();
  speed_shang = s;
  speed_xia = ss;
  isNeedMove = true;
  if (shang_01) shang_01->set_localPosition({152, -10, 0});
  // The second tile starts one width to the right of the first: 1175.9 with the default width.
  if (shang_02) shang_02->set_localPosition({width + 152, -10, 0});
  if (xia_01) xia_01->set_localPosition({152, -237, 0});
  if (xia_02) xia_02->set_localPosition({width + 152, -237, 0});
}

void Movebackground::Scroll(Transform* tile, float speed, float dt) {
  if (!tile) return;
  Vector3 p = tile->localPosition();
  p.x -= speed * dt;
  // Adding two widths keeps the overshoot: with the default width, -1000.5 becomes 1047.3.
  if (p.x < -1000.0f) p.x += 2 * width;
  tile->set_localPosition(p);
}

void Movebackground::Update() {
  if (!isNeedMove) return;
  float dt = engine::Time::deltaTime();
  Scroll(shang_01.get(), speed_shang, dt);
  Scroll(shang_02.get(), speed_shang, dt);
  Scroll(xia_01.get(), speed_xia, dt);
  Scroll(xia_02.get(), speed_xia, dt);
}
