#pragma once
// Hands one queued network event to the scripts: Network.OnSocket(code, payload).

#include "game/framework/ControllerCommand.h"

namespace LuaFramework {

class SocketCommand : public ControllerCommand {
 public:
  void Execute(const Message& message) override;
};

}  // namespace LuaFramework
