#pragma once
// Restarts the application from its boot scene: the facade is shut down now, and
// the first scene of the build is loaded again at the end of the frame, which
// destroys the old managers' host object (their teardown runs) before the
// reloaded bootstrap component builds a new facade.

namespace LuaFramework {

void RestartApplication();

}  // namespace LuaFramework
