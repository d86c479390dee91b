// PlayParticleCtr: root may be set to nil (the object itself).

#include "engine/core/Transform.h"
#include "engine/script/ScriptClass.h"
#include "game/effects/PlayParticleCtr.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Publishes PlayParticleCtr to scripts with direct member bindings. Its root is a property with a
// getter and a setter, so a script that assigns it runs set_root rather than writing a field.
void BindPlayParticleCtr(engine::script::ScriptVM& vm) {
  vm.Class<PlayParticleCtr>("PlayParticleCtr")
      .Base<engine::Behaviour>()
      .Method("AddSortOrder", &PlayParticleCtr::AddSortOrder)
      .Method("Play", &PlayParticleCtr::Play)
      .Method("Stop", &PlayParticleCtr::Stop)
      .Method("SetSortingLayer", &PlayParticleCtr::SetSortingLayer)
      .Property("root", &PlayParticleCtr::root, &PlayParticleCtr::set_root);
}

}  // namespace LuaFramework
