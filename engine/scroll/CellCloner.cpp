#include "engine/scroll/CellCloner.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/scroll/ScrollCell.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GameObject* CellCloner::Clone(const GameObject* templ, Transform* parent) {
  if (!templ) return nullptr;
  GameObject* go = Copy(*templ, parent);
  go->SetActive(true);
  return go;
}

GameObject* CellCloner::Copy(const GameObject& src, Transform* parent) {
  GameObject* go = GameObject::Create(src.name(), parent);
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
    if (!c || c.get() == from) continue;
    std::unique_ptr<Component> copy = ComponentRegistry::Instance().Create(c->TypeName());
    if (!copy) continue;
    if (auto* cell = dynamic_cast<ScrollCell*>(copy.get()))
      if (auto* templCell = dynamic_cast<const ScrollCell*>(c.get())) cell->CopyCellSettings(*templCell);
    auto* b = dynamic_cast<Behaviour*>(copy.get());
    auto* bf = dynamic_cast<const Behaviour*>(c.get());
    if (b && bf) b->set_enabled(bf->enabled());
    go->AddComponent(std::move(copy));
  }
  for (const auto& child : src.children()) {
    GameObject* c = Copy(*child, go->transform());
    c->SetActive(child->activeSelf());
  }
  return go;
}

}  // namespace engine
