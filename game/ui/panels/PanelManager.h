#pragma once
// Opens and stacks UI panels (registered as "PanelManager").

#include "engine/core/TypeName.h"
#include "game/framework/Base.h"

namespace LuaFramework {

class PanelManager : public Manager {
  ENGINE_TYPE(PanelManager)
};

}  // namespace LuaFramework
