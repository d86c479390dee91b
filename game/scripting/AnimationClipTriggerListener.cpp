/*
 * Keeps at most one script callback per component and passes every typed event to it through Fire,
 * which drops the event when no callback is set.
 */
#include "game/scripting/AnimationClipTriggerListener.h"

#include "engine/core/Log.h"

namespace LuaFramework {

// Reuses the object's listener if it has one, so repeated calls share a single callback slot; a
// null object gives null.
AnimationClipTriggerListener* AnimationClipTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<AnimationClipTriggerListener>()) return l;
  return go->AddComponent<AnimationClipTriggerListener>();
}

void AnimationClipTriggerListener::AddEventListener(std::shared_ptr<engine::script::ScriptFunction> func,
                                                    ScriptValue extra) {
  if (!func) {
    engine::Log::Error("AnimationClipTriggerListener AddEventListener Exception,func is null");
    return;
  }
  // Runs after the null check, so a rejected call leaves the current callback in place.
  RemoveEventListener();
  _eventListener.emplace(std::move(func), std::move(extra));
}

void AnimationClipTriggerListener::RemoveEventListener() {
  // With no callback set this does nothing, so OnDestroy may follow an earlier removal.
  if (_eventListener) _eventListener->Dispose();
  _eventListener.reset();
}

void AnimationClipTriggerListener::OnUserEvent() { Fire(); }
void AnimationClipTriggerListener::OnUserEvent_Int(int value) { Fire(value); }
void AnimationClipTriggerListener::OnUserEvent_Float(float value) { Fire(value); }
void AnimationClipTriggerListener::OnUserEvent_String(const std::string& value) { Fire(value); }
void AnimationClipTriggerListener::OnUserEvent_Object(engine::Object* value) { Fire(value); }

}  // namespace LuaFramework
