/*
 * Maps JSON field names to the setters of the camera, mesh and renderer components. Fields common
 * to all renderers are registered once on Renderer, and MeshRenderer and SpriteRenderer refer to
 * it as their base. Fields that name assets go through AssetField or SetRendererMaterial instead
 * of a plain setter.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// The static_cast needs c to be a Renderer, which holds because the field is registered on that
// type. An asset that is not a Material becomes null in the dynamic_cast, and the null is passed
// on as the shared material.
void SetRendererMaterial(Component& c, const nlohmann::json& j, SceneContext& ctx) {
  static_cast<Renderer&>(c).set_sharedMaterial(dynamic_cast<Material*>(ctx.ResolveAsset(j)));
}

}  // namespace

void RegisterRenderTypes(ComponentRegistry& r) {
  // The names "orthographicSize" and "size" both lead to the same setter.
  r.Register<Camera>()
      .Field("orthographic", &Camera::set_orthographic)
      .Field("orthographicSize", &Camera::set_orthographicSize)
      .Field("size", &Camera::set_orthographicSize)
      .Field("fieldOfView", &Camera::set_fieldOfView)
      .Field("depth", &Camera::set_depth)
      .Field("clearFlags", &Camera::set_clearFlags)
      .Field("backgroundColor", &Camera::set_backgroundColor)
      .Field("cullingMask", &Camera::set_cullingMask)
      .Field("nearClipPlane", &Camera::set_nearClipPlane)
      .Field("farClipPlane", &Camera::set_farClipPlane)
      .Field("targetTexture", AssetField(&Camera::set_targetTexture));
  r.Register<MeshFilter>().Field("mesh", AssetField(&MeshFilter::set_sharedMesh));
  r.Register<Renderer>()
      .Field("sortingLayerName", &Renderer::set_sortingLayerName)
      .Field("sortingOrder", &Renderer::set_sortingOrder)
      .Field("material", SetRendererMaterial);
  r.Register<MeshRenderer>().Base<Renderer>();
  r.Register<SpriteRenderer>()
      .Base<Renderer>()
      .Field("sprite", AssetField(&SpriteRenderer::set_sprite))
      .Field("color", &SpriteRenderer::set_color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
}

}  // namespace engine
