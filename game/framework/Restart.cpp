/*
 * Shuts the facade down before asking for scene 0, the boot scene.
 */
#include "game/framework/Restart.h"

#include "engine/core/Engine.h"
#include "game/framework/AppFacade.h"

namespace LuaFramework {

void RestartApplication() {
  AppFacade::Shutdown();
  engine::Engine::Current().scenes().LoadScene(0);
}

}  // namespace LuaFramework
