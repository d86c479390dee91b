// CanvasReceiver: a click with its screen position to a script function,
// (extra, x, y) when an extra argument was given, else (x, y).

#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaCallback.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/components/CanvasReceiver.h"

namespace LuaFramework {
namespace {

using engine::script::ScriptValue;
using Func = std::optional<std::shared_ptr<engine::script::ScriptFunction>>;

// No function: an empty callback, which the receiver refuses with its own line.
CanvasReceiver::ClickCallback ClickOf(Func func, ScriptValue extra) {
  if (!func || !*func) return {};
  auto held = std::make_shared<HeldLuaCallback>(LuaCallback(std::move(*func), std::move(extra)));
  return [held](float x, float y) { held->callback.Call(x, y); };
}

}  // namespace

void BindCanvasReceiver(engine::script::ScriptVM& vm) {
  vm.Class<CanvasReceiver>("CanvasReceiver")
      .Base<engine::Behaviour>()
      .Method("AddClick", [](CanvasReceiver& r, Func func, ScriptValue extra) { r.AddClick(ClickOf(func, extra)); })
      .Method("AddClick", [](CanvasReceiver& r, Func func) { r.AddClick(ClickOf(func, {})); })
      .Method("RemoveClick", &CanvasReceiver::RemoveClick)
      .Method("SetClickable", &CanvasReceiver::SetClickable);
}

}  // namespace LuaFramework
