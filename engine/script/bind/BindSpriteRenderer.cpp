/*
 * Exposes SpriteRenderer to scripts: sprite and color go through setters, flipX and flipY are
 * bound as plain members, and size has only a getter, so scripts can read it but not assign it.
 */
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindSpriteRenderer(ScriptVM& vm) {
  vm.Class<SpriteRenderer>("Engine.SpriteRenderer")
      .Doc("Draws a sprite in the scene.")
      .Base<Renderer>()
      .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::set_sprite)
      .Property("color", &SpriteRenderer::color, &SpriteRenderer::set_color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Property("size", &SpriteRenderer::size);
}

}  // namespace engine::script
