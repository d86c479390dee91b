/*
 * Turns a message body into the two arguments of one script call, the event's first value before
 * its second.
 */
#include "game/startup/SocketCommand.h"

#include "game/scripting/Util.h"

#include <array>

namespace LuaFramework {

void SocketCommand::Execute(const Message& message) {
  // The pointer form of any_cast yields null for another body type, and such a message is dropped.
  const auto* event = std::any_cast<SocketEvent>(&message.Body());
  if (!event) return;
  std::array<engine::script::ScriptValue, 2> args{engine::script::ScriptValue(event->first),
                                                  engine::script::ScriptValue(event->second)};
  Util::CallMethod("Network", "OnSocket", args);
}

}  // namespace LuaFramework
