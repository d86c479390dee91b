#pragma once
// The network connections and their event queue (registered as "NetworkManager").

#include "engine/core/TypeName.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"

namespace LuaFramework {

class NetworkManager : public View {
  ENGINE_TYPE(NetworkManager)
};

inline NetworkManager* Base::NetManager() { return Cached(net_, ManagerName::Network); }

}  // namespace LuaFramework
