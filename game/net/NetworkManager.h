#pragma once
// The network connections and their event queue (registered as "NetworkManager").

#include "engine/core/TypeName.h"
#include "game/startup/Base.h"

namespace LuaFramework {

class NetworkManager : public View {
  ENGINE_TYPE(NetworkManager)
};

}  // namespace LuaFramework
