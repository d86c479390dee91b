#pragma once
// The startup loading view on "LoadingPanel".

#include "engine/core/TypeName.h"
#include "game/framework/Base.h"

namespace LuaFramework {

class AppView : public View {
  ENGINE_TYPE(AppView)
};

}  // namespace LuaFramework
