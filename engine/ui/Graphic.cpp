/*
 * Turns changes of colour, material, size and hierarchy into dirty flags, and later into a mesh
 * and material on the object's CanvasMesh. The dirty setters ignore a disabled graphic and
 * otherwise queue it with the UI system, whose call to Rebuild does only the flagged work.
 * Geometry runs from OnPopulateMesh through the enabled mesh modifiers into the CanvasMesh.
 * Canvas, mesh and modifier lookups are cached; OnEnable drops the canvas and modifier caches and
 * marks everything dirty, which makes up for changes ignored while disabled.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeCast.h"
#include "engine/render/BuiltinStore.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtil.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace engine {

// Created on the first call and held by the static Ref, so graphics without a material of their
// own share one instance.
Material* Graphic::defaultGraphicMaterial() {
  static Ref<Material> material;
  if (!material) material = BuiltinStore().Create<Material>(Shader::Find("UI/Default"), "Default UI Material");
  return material.get();
}

void Graphic::set_color(Color c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

Material* Graphic::material() const { return material_ ? material_.get() : defaultMaterial(); }

void Graphic::set_material(Material* m) {
  if (material_.get() == m) return;
  material_ = m;
  SetMaterialDirty();
}

Material* Graphic::defaultMaterial() const { return defaultGraphicMaterial(); }

Texture* Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

RectTransform* Graphic::rectTransform() const {
  Transform* t = transform();
  return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
}

// Walks up from this object and caches the first enabled canvas. A graphic that found none
// searches again on each call, because an empty reference counts as unknown.
Canvas* Graphic::canvas() const {
  if (!canvasKnown_ || !canvas_) {
    canvas_.reset();
    for (GameObject* go = gameObject(); go; go = go->parent()) {
      if (Canvas* c = go->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) {
        canvas_ = c;
        break;
      }
    }
    canvasKnown_ = true;
  }
  return canvas_.get();
}

CanvasMesh* Graphic::canvasMesh() const {
  if (CanvasMesh* cached = renderer_.get()) return cached;
  GameObject* go = gameObject();
  if (!go) return nullptr;
  CanvasMesh* cr = go->GetComponent<CanvasMesh>();
  if (!cr) cr = go->AddComponent<CanvasMesh>();
  renderer_ = cr;
  return cr;
}

// Brings the draw order up to date before reading the depth. The mesh component is looked up
// without canvasMesh(), so a query never adds one.
int Graphic::depth() const {
  if (UiSystem* ui = UiSystem::Find()) ui->UpdateDrawOrder();
  CanvasMesh* cr = renderer_ ? renderer_.get() : (gameObject() ? gameObject()->GetComponent<CanvasMesh>() : nullptr);
  return cr ? cr->absoluteDepth() : -1;
}

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
  if (!isActiveAndEnabled()) return;
  verticesDirty_ = true;
  UiSystem::Current().MarkGraphicForRebuild(this);
}

void Graphic::SetMaterialDirty() {
  if (!isActiveAndEnabled()) return;
  materialDirty_ = true;
  UiSystem::Current().MarkGraphicForRebuild(this);
}

// Layout has no flag here: the request goes straight to the LayoutRebuilder, and Rebuild does not
// handle it.
void Graphic::SetLayoutDirty() {
  if (!isActiveAndEnabled()) return;
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::Rebuild() {
  if (!isActiveAndEnabled()) return;
  if (verticesDirty_) {
    UpdateGeometry();
    verticesDirty_ = false;
  }
  if (materialDirty_) {
    UpdateMaterial();
    materialDirty_ = false;
  }
}

void Graphic::UpdateGeometry() {
  // One helper for every rebuild keeps its buffers' capacity (main thread only).
  static VertexHelper vh;
  // The shared helper still holds the previous graphic's mesh. Clearing it also means a missing or
  // negative rectangle ends up as an empty mesh, unless a modifier adds to it.
  vh.Clear();
  if (RectTransform* rt = rectTransform()) {
    Rect r = rt->rect();
    if (r.width >= 0 && r.height >= 0) OnPopulateMesh(vh);
  }
  if (!modifiersKnown_) RefreshModifiers();
  for (auto& ref : modifiers_) {
    Component* c = ref.get();
    // Disabled modifiers stay in the list and are skipped here, so the enabled state is read at
    // each build.
    if (c && c->isActiveAndEnabled()) dynamic_cast<MeshModifier*>(c)->ModifyMesh(vh);
  }
  vh.FillMesh(canvasMesh()->mesh());
  ++meshBuilds_;
}

void Graphic::RefreshModifiers() {
  modifiers_.clear();
  modifiersKnown_ = true;
  if (GameObject* go = gameObject()) {
    for (const auto& c : go->components())
      if (c && dynamic_cast<MeshModifier*>(c.get())) modifiers_.emplace_back(c.get());
  }
}

void Graphic::UpdateMaterial() { canvasMesh()->SetMaterial(materialForRendering(), mainTexture()); }

Rect Graphic::GetPixelAdjustedRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  Canvas* c = canvas();
  if (!c || !c->pixelPerfect || c->renderMode() == RenderMode::WorldSpace) return r;
  float s = c->scaleFactor();
  // Edges are snapped rather than the size, in scaled pixels: at scale 2 an edge at 10.3 becomes
  // round(20.6) / 2 = 10.5.
  auto snap = [s](float v) { return std::round(v * s) / s; };
  return Rect::MinMax(snap(r.xMin()), snap(r.yMin()), snap(r.xMax()), snap(r.yMax()));
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  Color32 c = Color32::From(color_);
  vh.Clear();
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0});
  // Vertices run bottom-left, top-left, top-right, bottom-right; the two triangles share the
  // diagonal from 0 to 2.
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) const {
  if (!isActiveAndEnabled() || !raycastTarget_) return false;
  GameObject* self = gameObject();
  CanvasMesh* cr = renderer_ ? renderer_.get() : self->GetComponent<CanvasMesh>();
  if (cr && cr->cull()) return false;
  RectTransform* rt = rectTransform();
  if (!rt || !RectUtil::RectangleContainsScreenPoint(rt, screenPoint, eventCamera, raycastPadding)) return false;
  for (GameObject* go = self; go; go = go->parent()) {
    for (const auto& c : go->components()) {
      if (!c) continue;
      auto* filter = TypeCast<RaycastFilter>(c.get());
      if (!filter || !c->isActiveAndEnabled()) continue;
      if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
    }
    // Checked after this object's own filters, so those still count while filters further up no
    // longer do.
    if (Canvas* c = go->GetComponent<Canvas>(); c && c->overrideSorting) break;
  }
  return true;
}

void Graphic::OnEnable() {
  canvasKnown_ = false;
  modifiersKnown_ = false;
  // Must come first: rectTransform() returns null for a plain transform, and the layout and
  // geometry steps depend on it.
  EnsureRectTransform(gameObject());
  canvasMesh();
  SetAllDirty();
}

void Graphic::OnDisable() {
  if (CanvasMesh* cr = renderer_ ? renderer_.get() : gameObject()->GetComponent<CanvasMesh>()) cr->Clear();
  // Calls the rebuilder directly because SetLayoutDirty drops requests from a graphic that is not
  // active and enabled.
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnDestroy() {}

void Graphic::OnTransformParentChanged() {
  canvasKnown_ = false;
  SetAllDirty();
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

}  // namespace engine
