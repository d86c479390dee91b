#pragma once
// SpriteRenderer: draws a sprite in the world, tinted by a colour, optionally
// mirrored. Without a material of its own it draws with "Sprites/Default".

#include "engine/core/Color.h"
#include "engine/core/TypeName.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer final : public Renderer {
  ENGINE_TYPE(SpriteRenderer)

 public:
  SpriteRenderer();

  Sprite* sprite() const { return sprite_.get(); }
  void set_sprite(Sprite* s) { sprite_ = s; }
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  bool flipX = false;
  bool flipY = false;
  // Size in world units of the drawn sprite (zero without one).
  Vector2 size() const { return sprite_ ? sprite_->worldSize() : Vector2(); }

  // The shared material sprites draw with by default.
  static Material* defaultMaterial();

 private:
  Ref<Sprite> sprite_;
  Color color_ = Color::white();
};

}  // namespace engine
