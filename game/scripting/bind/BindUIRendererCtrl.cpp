// UIRendererCtrl.

#include "engine/script/ScriptClass.h"
#include "game/effects/UIRendererCtrl.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Publishes UIRendererCtrl to scripts with direct member bindings. The _canvasColor entry is bound
// to the data member itself, so access through it does not pass through SetCanvasColor.
void BindUIRendererCtrl(engine::script::ScriptVM& vm) {
  vm.Class<UIRendererCtrl>("UIRendererCtrl")
      .Base<engine::Behaviour>()
      .Method("CanvasRender", &UIRendererCtrl::CanvasRender)
      .Method("CanvasCull", &UIRendererCtrl::CanvasCull)
      .Method("SetCanvasAlpha", &UIRendererCtrl::SetCanvasAlpha)
      .Method("SetCanvasColor", &UIRendererCtrl::SetCanvasColor)
      .Field("_canvasColor", &UIRendererCtrl::_canvasColor);
}

}  // namespace LuaFramework
