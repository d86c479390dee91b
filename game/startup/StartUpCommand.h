#pragma once
// The startup sequence, run once per facade: attaches the loading view, registers
// the socket command and adds the managers in their fixed order.

#include "game/framework/ControllerCommand.h"

#include <string>

namespace engine {
class GameObject;
}

namespace LuaFramework {

class StartUpCommand : public ControllerCommand {
 public:
  void Execute(const Message& message) override;

  // "<null>" for an absent object, else the names from the root joined with "/".
  static std::string ObjectPath(const engine::GameObject* go);
  // "<null>", "<empty>", or the component class names joined with ",".
  static std::string ComponentList(const engine::GameObject* go);

  // Hosts that start the scripts themselves (the script runner) leave out the
  // game manager, whose wake-up would run the version check and the update
  // against servers such a run does not have. Applies to the next Execute.
  static void SetSkipResourceUpdate(bool skip);
};

}  // namespace LuaFramework
