// BloodController: scripts set the fill at once (the animated form is native only).

#include "engine/core/Transform.h"
#include "engine/script/ScriptClass.h"
#include "game/effects/BloodController.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindBloodController(engine::script::ScriptVM& vm) {
  vm.Class<BloodController>("BloodController")
      .Base<engine::Behaviour>()
      .Method("SetTarget", &BloodController::SetTarget)
      .Method("SetAmount", [](BloodController& b, float amount) { b.SetAmount(amount); });
}

}  // namespace LuaFramework
