// ParticleOrder.

#include "engine/script/ScriptClass.h"
#include "game/effects/ParticleOrder.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Publishes ParticleOrder to scripts as a Behaviour whose one method is bound straight to the C++
// member, without conversion.
void BindParticleOrder(engine::script::ScriptVM& vm) {
  vm.Class<ParticleOrder>("ParticleOrder")
      .Base<engine::Behaviour>()
      .Method("ChangeParticleOrder", &ParticleOrder::ChangeParticleOrder);
}

}  // namespace LuaFramework
