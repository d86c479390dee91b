#include "engine/core/Vector.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"

#include <string>

namespace engine::script {

// The event classes, one per argument list the engine's components raise.
void BindScriptEvents(ScriptVM& vm) {
  BindScriptEvent<>(vm, "Engine.ClickEvent");
  BindScriptEvent<bool>(vm, "Engine.BoolEvent");
  BindScriptEvent<float>(vm, "Engine.FloatEvent");
  BindScriptEvent<const std::string&>(vm, "Engine.TextEvent");
  BindScriptEvent<Vector2>(vm, "Engine.Vector2Event");
}

}  // namespace engine::script
