// CanvasReceiver: a click with its screen position to a script function.

#include "engine/script/ScriptClass.h"
#include "game/scripting/CanvasReceiver.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Lets a script attach, remove and enable the click callback of a canvas component. The two
// AddClick entries differ by the extra value, and both unwrap the optional function so that nil
// arrives as nullptr.
void BindCanvasReceiver(engine::script::ScriptVM& vm) {
  using engine::script::ScriptValue;
  using Func = std::optional<std::shared_ptr<engine::script::ScriptFunction>>;
  vm.Class<CanvasReceiver>("CanvasReceiver")
      .Base<engine::Behaviour>()
      .Method("AddClick",
              [](CanvasReceiver& r, Func func, ScriptValue extra) { r.AddClick(func.value_or(nullptr), extra); })
      .Method("AddClick", [](CanvasReceiver& r, Func func) { r.AddClick(func.value_or(nullptr)); })
      .Method("RemoveClick", &CanvasReceiver::RemoveClick)
      .Method("SetClickable", &CanvasReceiver::SetClickable);
}

}  // namespace LuaFramework
