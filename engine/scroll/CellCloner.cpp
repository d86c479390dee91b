/*
 * Duplicates a template object tree by walking it recursively, top down. For each object Copy
 * makes an inactive twin, transfers its transform, recreates each component by type name through
 * the registry, then descends into the children. Settings travel in two stages: cell settings and
 * the enabled flag before a component is attached, toolkit settings just after. Clone activates
 * the root last, once the whole tree stands.
 */
#include "engine/scroll/CellCloner.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/scroll/ScrollCell.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

// The tests are separate ifs, not a chain, because one component can match several: an Image
// passes through the Graphic branch as well as its own. Only the target is tested; the
// static_casts on the source rely on both having the same type.
void CellCloner::CopyKnown(const Component& from, Component& to) {
  if (auto* g = dynamic_cast<Graphic*>(&to)) {
    const auto& f = static_cast<const Graphic&>(from);
    g->set_color(f.color());
    g->set_raycastTarget(f.raycastTarget());
    g->set_raycastPadding(f.raycastPadding);
    // Copied only when the source has its own material, so a graphic using the default one does
    // not hand it over as a custom material.
    if (f.hasCustomMaterial()) g->set_material(f.material());
  }
  if (auto* g = dynamic_cast<MaskableGraphic*>(&to))
    g->set_maskable(static_cast<const MaskableGraphic&>(from).maskable());
  if (auto* i = dynamic_cast<Image*>(&to)) {
    const auto& f = static_cast<const Image&>(from);
    i->set_sprite(f.sprite());
    i->set_type(f.type());
    i->set_fillMethod(f.fillMethod());
    i->set_fillAmount(f.fillAmount());
    i->set_fillClockwise(f.fillClockwise());
    i->set_fillOrigin(f.fillOrigin());
    i->set_preserveAspect(f.preserveAspect());
    i->set_fillCenter(f.fillCenter());
  }
  if (auto* t = dynamic_cast<Text*>(&to)) {
    const auto& f = static_cast<const Text&>(from);
    t->Text::set_text(f.text());  // as written, not as a subclass would parse it
    t->set_font(f.font());
    t->set_fontSize(f.fontSize());
    t->set_fontStyle(f.fontStyle());
    t->set_lineSpacing(f.lineSpacing());
    t->set_supportRichText(f.supportRichText());
    t->set_alignment(f.alignment());
    t->set_horizontalOverflow(f.horizontalOverflow());
    t->set_verticalOverflow(f.verticalOverflow());
    t->set_resizeTextForBestFit(f.resizeTextForBestFit());
  }
  if (auto* r = dynamic_cast<RawImage*>(&to)) {
    const auto& f = static_cast<const RawImage&>(from);
    r->set_texture(f.texture());
    r->set_uvRect(f.uvRect());
  }
  if (auto* e = dynamic_cast<LayoutElement*>(&to)) {
    const auto& f = static_cast<const LayoutElement&>(from);
    e->set_ignoreLayout(f.ignoreLayout());
    e->set_minWidth(f.minWidth());
    e->set_minHeight(f.minHeight());
    e->set_preferredWidth(f.preferredWidth());
    e->set_preferredHeight(f.preferredHeight());
    e->set_flexibleWidth(f.flexibleWidth());
    e->set_flexibleHeight(f.flexibleHeight());
    e->set_layoutPriority(f.layoutPriority());
  }
  if (auto* s = dynamic_cast<Selectable*>(&to))
    s->set_interactable(static_cast<const Selectable&>(from).interactable());
  if (auto* m = dynamic_cast<Mask*>(&to)) m->set_showMaskGraphic(static_cast<const Mask&>(from).showMaskGraphic());
}

GameObject* CellCloner::Clone(const GameObject* templ, Transform* parent) {
  if (!templ) return nullptr;
  GameObject* go = Copy(*templ, parent);
  // Activated whatever the template's own state, so a template may sit hidden in the scene.
  go->SetActive(true);
  return go;
}

GameObject* CellCloner::Copy(const GameObject& src, Transform* parent) {
  GameObject* go = GameObject::Create(src.name(), parent);
  // Has to precede the components: they are attached to an inactive object and filled in before
  // anything wakes them.
  go->SetActive(false);
  go->set_tag(src.tag());
  go->set_layer(src.layer());
  Transform* from = src.transform();
  Transform* to = go->transform();
  if (from->isRect()) {
    auto* rf = static_cast<RectTransform*>(from);
    RectTransform* rt = EnsureRectTransform(go);
    rt->set_anchorMin(rf->anchorMin());
    rt->set_anchorMax(rf->anchorMax());
    rt->set_pivot(rf->pivot());
    rt->set_sizeDelta(rf->sizeDelta());
    rt->set_anchoredPosition3D(rf->anchoredPosition3D());
    to = rt;
  } else {
    to->set_localPosition(from->localPosition());
  }
  to->set_localRotation(from->localRotation());
  to->set_localScale(from->localScale());
  for (const auto& c : src.components()) {
    // The new object already has a transform, handled above, so the source's own is skipped along
    // with empty slots.
    if (!c || c.get() == from) continue;
    std::unique_ptr<Component> copy = ComponentRegistry::Instance().Create(c->TypeName());
    // A type the registry cannot make is left out of the copy without an error.
    if (!copy) continue;
    if (auto* cell = dynamic_cast<ScrollCell*>(copy.get()))
      if (auto* templCell = dynamic_cast<const ScrollCell*>(c.get())) cell->CopyCellSettings(*templCell);
    auto* b = dynamic_cast<Behaviour*>(copy.get());
    auto* bf = dynamic_cast<const Behaviour*>(c.get());
    if (b && bf) b->set_enabled(bf->enabled());
    // Ownership moves to the object here, so copy is empty afterwards and the returned pointer is
    // used instead.
    Component* added = go->AddComponent(std::move(copy));
    CopyKnown(*c, *added);
  }
  for (const auto& child : src.children()) {
    GameObject* c = Copy(*child, go->transform());
    // Restores the child's own flag, so parts hidden in the template stay hidden in the copy.
    c->SetActive(child->activeSelf());
  }
  return go;
}

}  // namespace engine
