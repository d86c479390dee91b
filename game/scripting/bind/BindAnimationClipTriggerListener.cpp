// AnimationClipTriggerListener: animation events to a script function, the
// event's value (if any) after the extra argument (if any).

#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaCallback.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/components/AnimationClipTriggerListener.h"

namespace LuaFramework {
namespace {

using engine::script::ScriptValue;
using L = AnimationClipTriggerListener;
using Func = std::optional<std::shared_ptr<engine::script::ScriptFunction>>;

// No function: an empty callback, which the listener refuses with its own line.
L::EventCallback EventsOf(Func func, ScriptValue extra) {
  if (!func || !*func) return {};
  auto held = std::make_shared<HeldLuaCallback>(LuaCallback(std::move(*func), std::move(extra)));
  return [held](const L::EventValue& value) {
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
            held->callback.Call();
          else
            held->callback.Call(v);
        },
        value);
  };
}

}  // namespace

void BindAnimationClipTriggerListener(engine::script::ScriptVM& vm) {
  vm.Class<L>("AnimationClipTriggerListener")
      .Base<engine::Behaviour>()
      .Function("GetListener", &L::GetListener)
      .Method("AddEventListener", [](L& l, Func func, ScriptValue extra) { l.AddEventListener(EventsOf(func, extra)); })
      .Method("AddEventListener", [](L& l, Func func) { l.AddEventListener(EventsOf(func, {})); })
      .Method("RemoveEventListener", &L::RemoveEventListener);
}

}  // namespace LuaFramework
