// The application host: boots the first scene of a package on an emulated
// device and runs frames. Exit statuses: the application's own code; 1 when
// booting failed; 2 for bad arguments or no display for --window; 3 when a
// headless boot ends at the loading view's error button; 4 when a script error
// reached no handler of the scripts before they quit.

#include "apps/client/ConsoleProgress.h"
#include "apps/common/Host.h"
#include "apps/common/HostOptions.h"
#include "engine/core/Application.h"
#include "engine/core/UncaughtError.h"
#include "engine/script/ScriptVM.h"

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  std::string error;
  auto options = apphost::ParseHostOptions(argc, argv, true, &error);
  if (options && options->help) {
    std::printf("%s\n", apphost::HostUsage("client", "", true).c_str());
    return 0;
  }
  if (!options || !options->positional.empty()) {
    if (options) error = "unexpected argument " + options->positional.front();
    std::fprintf(stderr, "client: %s\n%s\n", error.c_str(), apphost::HostUsage("client", "", true).c_str());
    return 2;
  }
  // An uncaught script error (in Main, Game.OnInitOK, a routine, a handler)
  // fails the run, unless the scripts had already quit with their own code. On
  // a device the game goes on, and so does the run.
  // Script errors reach the host two ways: reported by the binding layer
  // (handlers, the script manager's calls), or as an exception out of a
  // routine or lifecycle call of the engine (Main runs in the start-up routine).
  bool scriptFailed = false;
  auto fail = [&] {
    if (!engine::Application::isQuitting()) scriptFailed = true;
  };
  engine::script::ScriptVM::SetErrorObserver([&](const std::string&) { fail(); });
  engine::SetUncaughtErrorObserver([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const engine::script::ScriptError&) {
      fail();
    } catch (...) {
      // Not a script's error: the log has it, the run goes on as on a device.
    }
  });
  // The loading view's status lines, and on a terminal its live bar.
  ConsoleProgress progress(stdout, isatty(STDOUT_FILENO) != 0);
  if (!options->window) progress.QuitAtErrorButton(3);
  auto boot = [&](engine::Engine& engine, std::string* bootError) {
    progress.Attach(engine);
    return apphost::BootFirstScene(engine, bootError);
  };
  int status = apphost::RunHost(*options, boot, "client");
  engine::script::ScriptVM::SetErrorObserver(nullptr);
  engine::SetUncaughtErrorObserver(nullptr);
  return scriptFailed ? 4 : status;
}
