/*
 * Exposes CanvasMesh to scripts as a Component whose alpha and color can be reached both as
 * properties and as Get/Set methods.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/CanvasMesh.h"

namespace engine::script {

void BindCanvasMesh(ScriptVM& vm) {
  using R = CanvasMesh;
  // Both forms bind the same C++ accessors, so a change to SetAlpha or SetColor reaches property
  // writes and method calls alike.
  vm.Class<R>("Engine.CanvasMesh")
      .Doc("What a UI graphic draws through.")
      .Base<Component>()
      .Property("cull", &R::cull, &R::set_cull)
      .Property("cullTransparentMesh", &R::cullTransparentMesh, &R::set_cullTransparentMesh)
      .Property("alpha", &R::GetAlpha, &R::SetAlpha)
      .Property("color", &R::GetColor, &R::SetColor)
      .Method("GetAlpha", &R::GetAlpha)
      .Method("SetAlpha", &R::SetAlpha)
      .Method("GetColor", &R::GetColor)
      .Method("SetColor", &R::SetColor);
}

}  // namespace engine::script
