#pragma once
// Owns the script VM (registered as "LuaManager").

#include "engine/core/TypeName.h"
#include "game/startup/Base.h"

namespace LuaFramework {

class LuaManager : public Manager {
  ENGINE_TYPE(LuaManager)
};

}  // namespace LuaFramework
