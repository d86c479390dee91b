#pragma once
// Brings the resources up to date and starts the scripts (registered as "GameManager").

#include "engine/core/TypeName.h"
#include "game/framework/Base.h"

namespace LuaFramework {

class GameManager : public Manager {
  ENGINE_TYPE(GameManager)
};

}  // namespace LuaFramework
