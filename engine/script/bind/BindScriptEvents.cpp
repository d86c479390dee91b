/*
 * Registers the script classes for events, one BindScriptEvent call for each argument list: none,
 * bool, float, string and Vector2.
 */
#include "engine/core/Vector.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"

#include <string>

namespace engine::script {

// The event classes, one per argument list the engine's components raise.
void BindScriptEvents(ScriptVM& vm) {
  // The empty template list stands for an event that passes no arguments.
  BindScriptEvent<>(vm, "Engine.ClickEvent", "An event without arguments: handlers fn(self) or fn().");
  BindScriptEvent<bool>(vm, "Engine.BoolEvent", "An event with a boolean: handlers fn(self, value) or fn(value).");
  BindScriptEvent<float>(vm, "Engine.FloatEvent", "An event with a number: handlers fn(self, value) or fn(value).");
  // The const reference is part of the template argument: BindScriptEvent<std::string> would be a
  // different instantiation.
  BindScriptEvent<const std::string&>(vm, "Engine.TextEvent",
                                      "An event with a string: handlers fn(self, text) or fn(text).");
  BindScriptEvent<Vector2>(vm, "Engine.Vector2Event",
                           "An event with a Vector2: handlers fn(self, value) or fn(value).");
}

}  // namespace engine::script
