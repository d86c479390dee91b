#pragma once
// Sprite: a rectangle of a texture drawn as an image, with its pivot, its
// nine-slice border, its trimmed transparent padding and its scale in pixels
// per world unit. Plain data, so asset loaders can build it directly.

#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite final : public Object {
  ENGINE_TYPE(Sprite)

 public:
  // rect in texture pixels; pivot normalised within the rect ((0.5, 0.5) is the
  // centre); border and padding as (left, bottom, right, top) in pixels.
  Sprite(Texture2D* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f, Vector4 border = {},
         std::string name = {});

  Texture2D* texture() const { return texture_.get(); }
  Rect rect() const { return rect_; }
  // Pivot in pixels from the rect's bottom-left corner.
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  Vector2 normalizedPivot() const { return pivot_; }
  Vector4 border() const { return border_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Transparent margins trimmed away when the sprite was packed.
  Vector4 padding() const { return padding_; }
  void set_padding(Vector4 p) { padding_ = p; }
  // The rect's corners in texture coordinates: (uMin, vMin, uMax, vMax);
  // (0, 0, 1, 1) without a texture.
  Vector4 outerUV() const;
  // Size in world units.
  Vector2 worldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  Vector4 border_;
  Vector4 padding_;
};

}  // namespace engine
