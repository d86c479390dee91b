#pragma once
// Background music and sound effects (registered as "MusicManager").

#include "engine/core/TypeName.h"
#include "game/startup/Base.h"

namespace LuaFramework {

class MusicManager : public View {
  ENGINE_TYPE(MusicManager)
};

}  // namespace LuaFramework
