/*
 * Holds the tiles, speeds and width for a background that moves only between StartMove and
 * StopMove.
 */
#pragma once
// Movebackground: the older two-strip scroller with fixed tile positions.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"

class Movebackground final : public engine::Behaviour {
  ENGINE_TYPE(Movebackground)

 public:
  void Start() override;
  void Update() override;

  void StartMove(float s, float ss);
  void StopMove() { isNeedMove = false; }

  engine::Ref<engine::Transform> shang_01, shang_02, xia_01, xia_02;
  bool isNeedMove = false;
  float speed_shang = 3.0f;
  float speed_xia = 3.0f;
  // Spacing between the two tiles of a strip; a tile that leaves on the left jumps by twice this.
  float width = 1023.9f;

 private:
  void FindTiles();
  void Scroll(engine::Transform* tile, float speed, float dt);
};
