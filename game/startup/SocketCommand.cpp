#include "game/startup/SocketCommand.h"

namespace LuaFramework {
namespace {
SocketCommand::Sink& TheSink() {
  static SocketCommand::Sink sink;
  return sink;
}
}  // namespace

void SocketCommand::SetSink(Sink sink) { TheSink() = std::move(sink); }

void SocketCommand::Execute(const Message& message) {
  const auto* event = std::any_cast<SocketEvent>(&message.Body());
  if (!event) return;
  if (auto& sink = TheSink()) sink(event->first, event->second);
}

}  // namespace LuaFramework
