/*
 * Starts each sprite renderer with one default material, created on first use and shared until
 * material() puts a copy in the slot.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/BuiltinStore.h"

namespace engine {

SpriteRenderer::SpriteRenderer() { set_sharedMaterial(defaultMaterial()); }

Material* SpriteRenderer::defaultMaterial() {
  static Ref<Material> material;
  if (!material) material = BuiltinStore().Create<Material>(Shader::Find("Sprites/Default"), "Sprites-Default");
  return material.get();
}

}  // namespace engine
