#pragma once
// AnimationClipTriggerListener: the receiver of the animation events that
// clips fire by name (OnUserEvent and its typed forms); each goes to the
// callback with the event's value. The callback is dropped (and whatever it
// holds released) when it is replaced, removed or the component is destroyed.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"

#include <functional>
#include <string>
#include <variant>

namespace LuaFramework {

class AnimationClipTriggerListener : public engine::Behaviour {
  ENGINE_TYPE(AnimationClipTriggerListener)

 public:
  // The value an animation event carries: none (OnUserEvent), or one of the typed forms'.
  using EventValue = std::variant<std::monostate, int, float, std::string, engine::Object*>;
  using EventCallback = std::function<void(const EventValue& value)>;

  static AnimationClipTriggerListener* GetListener(engine::GameObject* go);

  // An empty callback logs "AnimationClipTriggerListener AddEventListener
  // Exception,func is null" and keeps the current one.
  void AddEventListener(EventCallback callback);
  void RemoveEventListener();

  void OnUserEvent();
  void OnUserEvent_Int(int value);
  void OnUserEvent_Float(float value);
  void OnUserEvent_String(const std::string& value);
  void OnUserEvent_Object(engine::Object* value);

  void OnDestroy() override { RemoveEventListener(); }
  bool hasListener() const { return static_cast<bool>(_eventListener); }

 private:
  void Fire(const EventValue& value);

  EventCallback _eventListener;
};

}  // namespace LuaFramework
