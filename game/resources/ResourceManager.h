#pragma once
// Asset bundles and asset loading (registered as "ResourceManager").

#include "engine/core/TypeName.h"
#include "game/startup/Base.h"

namespace LuaFramework {

class ResourceManager : public Manager {
  ENGINE_TYPE(ResourceManager)
};

}  // namespace LuaFramework
