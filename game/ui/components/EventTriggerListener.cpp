/*
 * Looks up the listener on an object and adds one just when the lookup finds none.
 */
#include "game/ui/components/EventTriggerListener.h"

namespace LuaFramework {

EventTriggerListener* EventTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<EventTriggerListener>()) return l;
  return go->AddComponent<EventTriggerListener>();
}

}  // namespace LuaFramework
