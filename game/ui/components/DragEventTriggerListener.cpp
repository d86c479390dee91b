/*
 * Gets the drag listener of an object, adding it on first use; a null object yields null.
 */
#include "game/ui/components/DragEventTriggerListener.h"

namespace LuaFramework {

DragEventTriggerListener* DragEventTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<DragEventTriggerListener>()) return l;
  return go->AddComponent<DragEventTriggerListener>();
}

}  // namespace LuaFramework
