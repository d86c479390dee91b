/*
 * Returns the object's existing selection listener or a newly added one; a null object is passed
 * back as null.
 */
#include "game/ui/components/SelectEventTriggerListener.h"

namespace LuaFramework {

SelectEventTriggerListener* SelectEventTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<SelectEventTriggerListener>()) return l;
  return go->AddComponent<SelectEventTriggerListener>();
}

}  // namespace LuaFramework
