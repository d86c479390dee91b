#pragma once
// The host loop: sets up the log, the build settings and the engine on the
// emulated device, boots, and runs frames until the application quits, the
// frame or time budget ends, or SIGINT/SIGTERM arrives (then it quits cleanly,
// running the quit hooks).

#include "apps/common/HostOptions.h"

#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace apphost {

// boot runs once the engine exists; it returns false with *error to stop.
// Returns the process exit status: the application's exit code, 1 when booting
// failed, 2 for a bad build setting.
int RunHost(const HostOptions& options, const std::function<bool(engine::Engine&, std::string*)>& boot,
            const std::string& program);

// Boot step of the client: the package's scene list and its first scene.
bool BootFirstScene(engine::Engine& engine, std::string* error);

}  // namespace apphost
