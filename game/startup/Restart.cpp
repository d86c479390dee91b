/*
 * Restarts the game by shutting the facade down before loading scene 0.
 */
#include "game/startup/Restart.h"

#include "engine/core/Engine.h"
#include "game/startup/AppFacade.h"

namespace LuaFramework {

void RestartApplication() {
  AppFacade::Shutdown();
  engine::Engine::Current().scenes().LoadScene(0);
}

}  // namespace LuaFramework
