// AnimationClipTriggerListener: the script callback of animation events.

#include "engine/script/ScriptClass.h"
#include "game/scripting/AnimationClipTriggerListener.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Registers the listener class so scripts can fetch a listener and attach or drop a callback.
// AddEventListener has two entries under one name, with and without an extra value, and in both a
// nil function is turned into nullptr before the native call.
void BindAnimationClipTriggerListener(engine::script::ScriptVM& vm) {
  using engine::script::ScriptValue;
  using L = AnimationClipTriggerListener;
  using Func = std::optional<std::shared_ptr<engine::script::ScriptFunction>>;
  vm.Class<L>("AnimationClipTriggerListener")
      .Base<engine::Behaviour>()
      .Function("GetListener", &L::GetListener)
      .Method("AddEventListener",
              [](L& l, Func func, ScriptValue extra) { l.AddEventListener(func.value_or(nullptr), extra); })
      .Method("AddEventListener", [](L& l, Func func) { l.AddEventListener(func.value_or(nullptr)); })
      .Method("RemoveEventListener", &L::RemoveEventListener);
}

}  // namespace LuaFramework
