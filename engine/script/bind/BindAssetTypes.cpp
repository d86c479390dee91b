/*
 * Registers the asset classes scripts can hold: textures, sprites and materials. Their properties
 * are bound with getters alone, so scripts get no setter for them here. The Base calls mirror the
 * C++ inheritance, which gives a derived class its parent's members.
 */
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/Texture2D.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

// What components hold and scripts hand back: textures, sprites, materials.
void BindAssetTypes(ScriptVM& vm) {
  vm.Class<Texture>("Engine.Texture")
      .Doc("An image on the GPU side.")
      .Base<Object>()
      .Property("width", &Texture::width)
      .Property("height", &Texture::height);
  // Adds no members of its own; width and height come from Texture.
  vm.Class<Texture2D>("Engine.Texture2D").Doc("A texture of pixels.").Base<Texture>();
  vm.Class<Sprite>("Engine.Sprite")
      .Doc("A rectangle of a texture.")
      .Base<Object>()
      .Property("texture", &Sprite::texture)
      .Property("rect", &Sprite::rect)
      .Property("pivot", &Sprite::pivot)
      .Property("border", &Sprite::border)
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
  vm.Class<Material>("Engine.Material")
      .Doc("How a renderer draws: shader, texture, colour.")
      .Base<Object>()
      .Property("mainTexture", &Material::mainTexture)
      .Property("color", &Material::color);
}

}  // namespace engine::script
