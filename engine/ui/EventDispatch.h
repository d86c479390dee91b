#pragma once
// Sends one event to the handlers of one object, or up its ancestors.

#include "engine/core/GameObject.h"
#include "engine/core/TypeCast.h"
#include "engine/ui/EventHandlers.h"

#include <vector>

namespace engine {

class EventDispatch {
 public:
  // The enabled components of go implementing H.
  template <class H>
  static std::vector<Ref<Component>> Handlers(const GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (const auto& c : go->components())
      if (c && c->isActiveAndEnabled() && TypeCast<H>(c.get())) out.emplace_back(c.get());
    return out;
  }
  template <class H>
  static bool CanHandle(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    for (const auto& c : go->components())
      if (c && c->isActiveAndEnabled() && TypeCast<H>(c.get())) return true;
    return false;
  }
  // Calls fn on every handler of go; true when there was one.
  template <class H, class D>
  static bool Execute(GameObject* go, D& data, void (H::*fn)(D&)) {
    auto handlers = Handlers<H>(go);
    for (auto& ref : handlers)
      if (Component* c = ref.get(); c && c->isActiveAndEnabled()) (TypeCast<H>(c)->*fn)(data);
    return !handlers.empty();
  }
  // go or its nearest ancestor that handles H; null when none does.
  template <class H>
  static GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent())
      if (CanHandle<H>(g)) return g;
    return nullptr;
  }
  // Executes on the first object from go upwards that handles H; returns it.
  template <class H, class D>
  static GameObject* ExecuteHierarchy(GameObject* go, D& data, void (H::*fn)(D&)) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, data, fn);
    return target;
  }
};

}  // namespace engine
