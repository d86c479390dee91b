/*
 * Exposes Mesh, MeshFilter and MeshRenderer to scripts: the filter holds the mesh and the renderer
 * draws it.
 */
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindMeshRenderer(ScriptVM& vm) {
  // Mesh gets no members here, so a script can pass one from one filter's sharedMesh to another's
  // but gains no way to edit its triangles from this entry.
  vm.Class<Mesh>("Engine.Mesh").Doc("Triangles to draw.").Base<Object>();
  vm.Class<MeshFilter>("Engine.MeshFilter")
      .Doc("The mesh a mesh renderer draws.")
      .Base<Component>()
      .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh)
      .Property("mesh", &MeshFilter::mesh, &MeshFilter::set_mesh);
  vm.Class<MeshRenderer>("Engine.MeshRenderer")
      .Doc("Draws its object's mesh.")
      .Base<Renderer>()
      .Property("filter", &MeshRenderer::filter);
}

}  // namespace engine::script
