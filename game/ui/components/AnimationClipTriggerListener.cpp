/*
 * Keeps one callback per component and hands it the value of whichever animation event arrives.
 * The typed event methods all go through Fire, which wraps the argument in the shared variant, so
 * a callback tells the events apart by the alternative held.
 */
#include "game/ui/components/AnimationClipTriggerListener.h"

#include "engine/core/Log.h"

namespace LuaFramework {

AnimationClipTriggerListener* AnimationClipTriggerListener::GetListener(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<AnimationClipTriggerListener>()) return l;
  return go->AddComponent<AnimationClipTriggerListener>();
}

void AnimationClipTriggerListener::AddEventListener(EventCallback callback) {
  // An empty function would silently unsubscribe the current callback, so it is refused here;
  // RemoveEventListener is the way to clear.
  if (!callback) {
    engine::Log::Error("AnimationClipTriggerListener AddEventListener Exception,func is null");
    return;
  }
  _eventListener = std::move(callback);
}

void AnimationClipTriggerListener::RemoveEventListener() { _eventListener = nullptr; }

void AnimationClipTriggerListener::Fire(const EventValue& value) {
  if (!_eventListener) return;
  EventCallback call = _eventListener;  // the callback may replace itself while it runs
  call(value);
}

// The monostate alternative marks an event without a value, distinct from an int event carrying 0.
void AnimationClipTriggerListener::OnUserEvent() { Fire(std::monostate{}); }
void AnimationClipTriggerListener::OnUserEvent_Int(int value) { Fire(value); }
void AnimationClipTriggerListener::OnUserEvent_Float(float value) { Fire(value); }
void AnimationClipTriggerListener::OnUserEvent_String(const std::string& value) { Fire(value); }
void AnimationClipTriggerListener::OnUserEvent_Object(engine::Object* value) { Fire(value); }

}  // namespace LuaFramework
