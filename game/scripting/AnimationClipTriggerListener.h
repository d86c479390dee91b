#pragma once
// AnimationClipTriggerListener: the receiver of the animation events that
// clips fire by name (OnUserEvent and its typed forms); each goes to the
// script callback, the extra argument first when one was given. The callback
// is released when the component is destroyed. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "game/scripting/LuaCallback.h"

#include <memory>
#include <optional>
#include <string>

namespace LuaFramework {

class AnimationClipTriggerListener : public engine::Behaviour {
  ENGINE_TYPE(AnimationClipTriggerListener)

 public:
  using ScriptValue = engine::script::ScriptValue;

  static AnimationClipTriggerListener* GetListener(engine::GameObject* go);

  // A null func logs "AnimationClipTriggerListener AddEventListener
  // Exception,func is null" and keeps the callback.
  void AddEventListener(std::shared_ptr<engine::script::ScriptFunction> func, ScriptValue extra = {});
  void RemoveEventListener();

  void OnUserEvent();
  void OnUserEvent_Int(int value);
  void OnUserEvent_Float(float value);
  void OnUserEvent_String(const std::string& value);
  void OnUserEvent_Object(engine::Object* value);

  void OnDestroy() override { RemoveEventListener(); }
  bool hasListener() const { return _eventListener.has_value(); }

 private:
  template <class... A>
  void Fire(A&&... args) {
    if (!_eventListener) return;
    LuaCallback call = *_eventListener;
    call.Call(std::forward<A>(args)...);
  }

  std::optional<LuaCallback> _eventListener;
};

}  // namespace LuaFramework
