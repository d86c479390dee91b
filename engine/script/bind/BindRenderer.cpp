/*
 * Exposes Renderer to scripts as the common base of what draws in the scene, with its sorting
 * settings, its materials and a read-only isVisible.
 */
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindRenderer(ScriptVM& vm) {
  // The sorting layer can be set by name or by ID, each through its own setter. material and
  // sharedMaterial are also separate pairs of accessors, not two names for one, so they should not
  // be swapped for each other.
  vm.Class<Renderer>("Engine.Renderer")
      .Doc("Anything that draws in the scene, ordered by sorting layer and order.")
      .Base<Behaviour>()
      .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::set_sortingLayerName)
      .Property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::set_sortingLayerID)
      .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::set_sortingOrder)
      .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)
      .Property("material", &Renderer::material, &Renderer::set_material)
      .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::set_sharedMaterials)
      .Property("isVisible", &Renderer::isVisible);
}

}  // namespace engine::script
