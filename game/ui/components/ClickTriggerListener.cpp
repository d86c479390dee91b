/*
 * Reuses the listener already on the object, keeping its assigned delegates, or adds a new one.
 */
#include "game/ui/components/ClickTriggerListener.h"

namespace LuaFramework {

ClickTriggerListener* ClickTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<ClickTriggerListener>()) return l;
  return go->AddComponent<ClickTriggerListener>();
}

}  // namespace LuaFramework
