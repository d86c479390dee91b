// LuaFramework.LuaBehaviour: the binding operations and ViewType (0 window,
// 1 pop). A nil object or function binds nothing.

#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaBehaviour.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using engine::GameObject;
using Func = std::optional<LuaBehaviour::Func>;
using Binder = void (LuaBehaviour::*)(GameObject*, const LuaBehaviour::Func&);
// Wraps a member function in a lambda scripts can call: with Bind(&LuaBehaviour::AddPointerUp), a
// nil function ends as b.AddPointerUp(go, nullptr). The pointer f is captured by value because the
// lambda outlives this call. Only members with exactly the Binder signature fit, so operations
// that take a further argument have their own lambdas below.
auto Bind(Binder f) {
  return [f](LuaBehaviour& b, GameObject* go, Func func) { (b.*f)(go, func.value_or(nullptr)); };
}
}  // namespace

// AddClick and AddCellViewVisibilityChanged are each registered twice, so the last argument may be
// left out in Lua. ViewType crosses as a plain int: a script that writes 1 sets ViewPop, and
// reading it back goes through the same cast in the other direction.
void BindLuaBehaviour(engine::script::ScriptVM& vm) {
  vm.Class<LuaBehaviour>("LuaFramework.LuaBehaviour")
      .Base<View>()
      .Method("AddClick", [](LuaBehaviour& b, GameObject* go, Func func,
                             int sound) { b.AddClick(go, func.value_or(nullptr), sound); })
      .Method("AddClick", [](LuaBehaviour& b, GameObject* go, Func func) { b.AddClick(go, func.value_or(nullptr)); })
      .Method("AddPointerDown", Bind(&LuaBehaviour::AddPointerDown))
      .Method("AddPointerUp", Bind(&LuaBehaviour::AddPointerUp))
      .Method("AddPointerMove", Bind(&LuaBehaviour::AddPointerMove))
      .Method("AddPointerClick", Bind(&LuaBehaviour::AddPointerClick))
      .Method("AddOnScroll", Bind(&LuaBehaviour::AddOnScroll))
      .Method("AddScrollRectValueChanged", Bind(&LuaBehaviour::AddScrollRectValueChanged))
      .Method("AddPointerBeginDrag", Bind(&LuaBehaviour::AddPointerBeginDrag))
      .Method("AddPointerDrag", Bind(&LuaBehaviour::AddPointerDrag))
      .Method("AddPointerEndDrag", Bind(&LuaBehaviour::AddPointerEndDrag))
      .Method("AddToggleGroupClick", Bind(&LuaBehaviour::AddToggleGroupClick))
      .Method("AddCellViewVisibilityChanged",
              [](LuaBehaviour& b, GameObject* go, Func func, int flag) {
                b.AddCellViewVisibilityChanged(go, func.value_or(nullptr), flag);
              })
      .Method("AddCellViewVisibilityChanged",
              [](LuaBehaviour& b, GameObject* go, Func func) {
                // The flag is left out here, so LuaBehaviour's own declaration decides what
                // applies.
                b.AddCellViewVisibilityChanged(go, func.value_or(nullptr));
              })
      .Method("ClearClick", &LuaBehaviour::ClearClick)
      .Property(
          "ViewType", [](const LuaBehaviour& b) { return static_cast<int>(b.viewType()); },
          [](LuaBehaviour& b, int type) { b.set_viewType(static_cast<ViewType>(type)); });
}

}  // namespace LuaFramework
