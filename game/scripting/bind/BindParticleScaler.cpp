// ParticleScaler: ScaleParticle(factor) scales the object too.

#include "engine/script/ScriptClass.h"
#include "game/effects/ParticleScaler.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Publishes ParticleScaler with two forms of ScaleParticle that differ in whether the script
// passes isGo. The short form fills in true, so ScaleParticle(2) makes the same call as
// ScaleParticle(2, true).
void BindParticleScaler(engine::script::ScriptVM& vm) {
  vm.Class<ParticleScaler>("ParticleScaler")
      .Base<engine::Behaviour>()
      .Method("ScaleParticle", [](ParticleScaler& s, float factor) { s.ScaleParticle(factor, true); })
      .Method("ScaleParticle", [](ParticleScaler& s, float factor, bool isGo) { s.ScaleParticle(factor, isGo); })
      .Method("FlushScale", &ParticleScaler::FlushScale);
}

}  // namespace LuaFramework
