// ParticleController: a nil sorting layer is reported like an empty one.

#include "engine/script/ScriptClass.h"
#include "game/effects/ParticleController.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindParticleController(engine::script::ScriptVM& vm) {
  vm.Class<ParticleController>("ParticleController")
      .Base<engine::Behaviour>()
      .Method("AddSortingOrder", &ParticleController::AddSortingOrder)
      .Method("SetSortingOrder", &ParticleController::SetSortingOrder)
      .Method("Play", &ParticleController::Play)
      .Method("Stop", &ParticleController::Stop)
      .Method("SetSortingLayer", &ParticleController::SetSortingLayer);
}

}  // namespace LuaFramework
