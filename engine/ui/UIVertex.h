#pragma once
// One vertex of a UI mesh: position in the graphic's local space, colour, four
// texture channels, normal and tangent.

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace engine {

struct UIVertex {
  Vector3 position;
  Color32 color{255, 255, 255, 255};
  Vector2 uv0;
  Vector2 uv1;
  Vector2 uv2;
  Vector2 uv3;
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};

  static UIVertex Make(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    return v;
  }
};

}  // namespace engine
