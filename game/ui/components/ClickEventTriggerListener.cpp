/*
 * Finds or adds the listener of an object, so repeated calls share one component; null gives null.
 */
#include "game/ui/components/ClickEventTriggerListener.h"

namespace LuaFramework {

ClickEventTriggerListener* ClickEventTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<ClickEventTriggerListener>()) return l;
  return go->AddComponent<ClickEventTriggerListener>();
}

}  // namespace LuaFramework
