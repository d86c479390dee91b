// ScrollController: the list adapter run by a script module; indices 1-based.

#include "engine/core/GameObject.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/ScrollController.h"

namespace LuaFramework {
namespace {
using Func = std::shared_ptr<engine::script::ScriptFunction>;
using engine::script::ScriptValue;
}  // namespace

// FlushScrollView, UpdateScrollView and JumpTo are each published in several forms that differ in
// argument count, with a lambda per form to pick the matching C++ call. The shorter forms pass
// only what the script gave and leave the remaining values to ScrollController.
void BindScrollController(engine::script::ScriptVM& vm) {
  // JumpTo takes one, three, six or eight arguments, and position decides the meaning: in
  // JumpTo(5, 1, 0.3) the 1 is type and 0.3 is time, while in the longer forms the second and
  // third arguments are so and co. The last form moves the function on and passes arg beside it.
  vm.Class<ScrollController>("ScrollController")
      .Base<engine::Behaviour>()
      .Method("StartScrollView", &ScrollController::StartScrollView)
      .Method("FlushScrollView", [](ScrollController& c) { c.FlushScrollView(); })
      .Method("FlushScrollView", [](ScrollController& c, int32_t o, int32_t n) { c.FlushScrollView(o, n); })
      .Method("UpdateScrollView", [](ScrollController& c, int32_t count) { c.UpdateScrollView(count); })
      .Method("UpdateScrollView",
              [](ScrollController& c, int32_t count, int32_t o, int32_t n) { c.UpdateScrollView(count, o, n); })
      .Method("JumpTo", [](ScrollController& c, int32_t i) { c.JumpTo(i); })
      .Method("JumpTo", [](ScrollController& c, int32_t i, int32_t type, float time) { c.JumpTo(i, type, time); })
      .Method("JumpTo", [](ScrollController& c, int32_t i, float so, float co, bool spacing, int32_t type,
                           float time) { c.JumpTo(i, so, co, spacing, type, time); })
      .Method("JumpTo", [](ScrollController& c, int32_t i, float so, float co, bool spacing, int32_t type, float time,
                           Func f, ScriptValue arg) { c.JumpTo(i, so, co, spacing, type, time, std::move(f), arg); })
      .Method("RecycleAllCells", &ScrollController::RecycleAllCells)
      .Method("Direction", &ScrollController::Direction);
}

}  // namespace LuaFramework
