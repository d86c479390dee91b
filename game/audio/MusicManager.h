#pragma once
// Background music and sound effects (registered as "MusicManager").

#include "engine/core/TypeName.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"

namespace LuaFramework {

class MusicManager : public View {
  ENGINE_TYPE(MusicManager)
};

inline MusicManager* Base::GetMusicManager() { return Cached(music_, ManagerName::Music); }

}  // namespace LuaFramework
