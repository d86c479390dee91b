/*
 * Builds sprites and converts their pixel rectangle to texture coordinates.
 */
#include "engine/render/Sprite.h"

namespace engine {

Sprite::Sprite(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border, std::string name)
    : Object(std::move(name)),
      texture_(texture),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f),
      border_(border) {}

Vector4 Sprite::outerUV() const {
  Texture2D* tex = texture_.get();
  if (!tex || tex->width() == 0 || tex->height() == 0) return {0, 0, 1, 1};
  float w = static_cast<float>(tex->width());
  float h = static_cast<float>(tex->height());
  // On a 256x128 texture, a rect spanning x 64 to 128 and y 0 to 64 gives (0.25, 0, 0.5, 0.5).
  return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

}  // namespace engine
