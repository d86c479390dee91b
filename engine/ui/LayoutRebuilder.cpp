/*
 * Runs layout over a tree of rectangles, at once or queued through UiSystem. Sizes are calculated
 * from the leaves up and applied from the root down.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutProvider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <vector>

namespace engine {
namespace {

template <class I>
std::vector<I*> Enabled(const GameObject& go) {
  // Layout interfaces are separate bases beside the component class, so each enabled component is
  // asked by dynamic_cast.
  std::vector<I*> out;
  for (const auto& c : go.components()) {
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* i = dynamic_cast<I*>(c.get())) out.push_back(i);
  }
  return out;
}

// Children go first, so a group can add up sizes that are already current.
void Calculate(RectTransform* rt, bool horizontal) {
  GameObject* go = rt->gameObject();
  if (!go || !go->activeInHierarchy()) return;
  for (const auto& child : go->children()) {
    Transform* t = child->transform();
    if (t->isRect()) Calculate(static_cast<RectTransform*>(t), horizontal);
  }
  for (LayoutProvider* p : Enabled<LayoutProvider>(*go)) {
    if (horizontal) {
      p->CalculateLayoutInputHorizontal();
    } else {
      p->CalculateLayoutInputVertical();
    }
  }
}

void Control(RectTransform* rt, bool horizontal) {
  GameObject* go = rt->gameObject();
  if (!go || !go->activeInHierarchy()) return;
  auto controllers = Enabled<LayoutController>(*go);
  // Fitters size this object before groups place its children.
  for (int pass = 0; pass < 2; ++pass) {
    for (LayoutController* c : controllers) {
      // Pass 0 takes controllers that do not drive children, pass 1 those that do.
      if (c->drivesChildren() != (pass == 1)) continue;
      if (horizontal) {
        c->SetLayoutHorizontal();
      } else {
        c->SetLayoutVertical();
      }
    }
  }
  // Runs after this object's controllers, since they may set the sizes the children work from. The
  // list is read afresh each turn, so growth during a callback leaves no stale iterator.
  for (size_t i = 0; i < go->children().size(); ++i) {
    Transform* t = go->children()[i]->transform();
    if (t->isRect()) Control(static_cast<RectTransform*>(t), horizontal);
  }
}

bool DrivesChildren(GameObject* go) {
  for (LayoutController* c : Enabled<LayoutController>(*go))
    if (c->drivesChildren()) return true;
  return false;
}

}  // namespace

// Widths are applied before heights are calculated, so a height may depend on the final width.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt) return;
  Calculate(rt, true);
  Control(rt, true);
  Calculate(rt, false);
  Control(rt, false);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
  if (!rt || !rt->gameObject() || !rt->gameObject()->activeInHierarchy()) return;
  RectTransform* root = rt;
  // Climbs while the parent drives its children and stops at the first that does not. For a label
  // in a row group inside a column group, the column's object becomes the root.
  for (RectTransform* p = rt->parentRectTransform(); p && DrivesChildren(p->gameObject()); p = p->parentRectTransform())
    root = p;
  // With no enabled controller on the root, there is nothing to queue.
  if (Enabled<LayoutController>(*root->gameObject()).empty()) return;
  UiSystem::Current().MarkLayoutForRebuild(root);
}

}  // namespace engine
