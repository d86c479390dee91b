#pragma once
// Hands one queued network event to the scripts: Network.OnSocket(code, payload).

#include "game/framework/ControllerCommand.h"

#include <functional>
#include <optional>
#include <string>

namespace LuaFramework {

class SocketCommand : public ControllerCommand {
 public:
  void Execute(const Message& message) override;

  // Replaces the delivery to Network.OnSocket (tests observe events this way);
  // an empty sink restores it.
  using Sink = std::function<void(const std::string& code, const std::optional<std::string>& payload)>;
  static void SetSink(Sink sink);
};

}  // namespace LuaFramework
