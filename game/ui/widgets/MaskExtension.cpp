/*
 * Draws a stencil frame through a child object made at start, and keeps its mesh in step with this
 * rectangle. The start-up step creates the child, its renderer and its mesh filter, then builds
 * the first frame; later size changes refill the same mesh. The filter doubles as the sign that
 * start-up has run, so earlier size changes are ignored.
 */
#include "game/ui/widgets/MaskExtension.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StencilFrame.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/resources/ResourceManager.h"

const std::vector<int> MaskExtension::triangles(engine::StencilFrame::kTriangles.begin(),
                                                engine::StencilFrame::kTriangles.end());

// The static reference is filled by the first load that succeeds; until then each call tries
// again, provided the facade and its resource manager exist.
engine::Material* MaskExtension::Stencil() {
  static engine::Ref<engine::Material> stencil;
  if (!stencil && LuaFramework::AppFacade::HasInstance()) {
    auto* res = LuaFramework::AppFacade::Instance().GetManager<LuaFramework::ResourceManager>(
        LuaFramework::ManagerName::Resource);
    if (res) stencil = res->LoadMaterialSyncFromBundle("sharemats", "Stencil");
  }
  return stencil.get();
}

void MaskExtension::Start() {
  engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
  int order = canvas ? canvas->sortingOrder() : 0;
  engine::GameObject* go = engine::GameObject::Create("Stencil");
  go->set_layer(gameObject()->layer());
  go->transform()->SetParent(transform(), true);
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  renderer->set_sortingOrder(order);
  renderer->set_sharedMaterial(Stencil());
  _filter = go->AddComponent<engine::MeshFilter>();
  _go = go;
  // Must follow the assignment of _filter, since BuildFrame returns at once without it.
  BuildFrame();
}

void MaskExtension::BuildFrame() {
  if (!_filter || !transform()->isRect()) return;
  // The outermost UI rectangle above this one.
  engine::Transform* outer = transform();
  // The walk goes on to the root and passes over plain transforms: with rectangle A above a plain
  // B above this one, outer ends as A. With no rectangle above, it stays this one.
  for (engine::Transform* t = transform(); t; t = t->parent())
    if (t->isRect()) outer = t;
  std::array<engine::Vector3, 4> o = static_cast<engine::RectTransform*>(outer)->GetWorldCorners();
  std::array<engine::Vector3, 4> i = static_cast<engine::RectTransform*>(transform())->GetWorldCorners();
  engine::StencilFrame::Build(*_filter->mesh(), o, i);
  ++builds_;
}

void MaskExtension::OnRectTransformDimensionsChange() {
  if (_filter) BuildFrame();
}

void MaskExtension::OnDestroy() {
  if (_go) engine::Object::Destroy(_go.get());
}
