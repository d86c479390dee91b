#pragma once
// Base of commands: one new instance handles one message.

#include "game/framework/Message.h"

namespace LuaFramework {

class ControllerCommand {
 public:
  virtual ~ControllerCommand() = default;
  virtual void Execute(const Message& message) {}
};

}  // namespace LuaFramework
