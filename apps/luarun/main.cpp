// luarun: runs a game's scripts on an emulated device, for script developers
// and their CI.
//
//   luarun [device flags] [--frames N | --seconds S] [--fixed-dt S] [--log-json FILE]
//          [--set NAME=VALUE]... [--screenshot FILE.png [--screenshot-frame N]]
//          [--window [--record-input FILE]] [--tap X,Y@FRAME]... [--input FILE] SCRIPT_DIR
//
// Boots the engine and the startup sequence as the client does (from the
// package's first scene with --package, else from the runner's own boot scene),
// skips the resource update, searches SCRIPT_DIR before the device's script
// directories, and starts the scripts as the game does once its resources are
// ready: LuaManager.InitStart (SCRIPT_DIR/Main.lua defines the global Main),
// then Game.OnInitOK when defined. Frames run until a script quits the
// application (Engine.Application.Quit(code)), the budget ends, SIGINT/SIGTERM,
// or the person closes the window.
//
// Output: script output (print) and info lines on stdout, warnings and errors
// on stderr. Exit status: the code a script quit with; 0 when the budget ended;
// 1 when a script error was not caught by the scripts (its message and
// traceback are on stderr) or booting failed; 2 for bad arguments or --window
// without a display.

#include "apps/common/Host.h"
#include "apps/common/HostOptions.h"
#include "apps/luarun/ScriptRunner.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/script/ScriptVM.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  const std::string program = "luarun";
  std::string error;
  auto options = apphost::ParseHostOptions(argc, argv, false, &error);
  if (options && options->help) {
    std::printf("%s\n", apphost::HostUsage(program, "SCRIPT_DIR").c_str());
    return 0;
  }
  if (options && options->positional.size() != 1)
    error = options->positional.empty() ? "SCRIPT_DIR is required" : "unexpected argument " + options->positional[1];
  if (!options || options->positional.size() != 1) {
    std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), error.c_str(),
                 apphost::HostUsage(program, "SCRIPT_DIR").c_str());
    return 2;
  }
  std::error_code ec;
  std::string scriptDir = std::filesystem::absolute(options->positional.front(), ec).lexically_normal().string();
  if (!scriptDir.empty() && scriptDir.back() == '/') scriptDir.pop_back();
  if (ec || !engine::fs::IsDirectory(scriptDir)) {
    std::fprintf(stderr, "%s: not a directory: %s\n", program.c_str(), options->positional.front().c_str());
    return 2;
  }
  if (!engine::fs::Exists(scriptDir + "/Main.lua")) {
    std::fprintf(stderr, "%s: %s has no Main.lua\n", program.c_str(), scriptDir.c_str());
    return 2;
  }

  // A script error the scripts did not catch ends the run with status 1; the
  // error itself is already on stderr through the log.
  engine::script::ScriptVM::SetErrorObserver([](const std::string&) {
    if (engine::Engine::TryCurrent()) engine::Application::Quit(1);
  });
  luarun::ScriptRunner runner(scriptDir, options->device.package);
  return apphost::RunHost(
      *options, [&](engine::Engine& engine, std::string* why) { return runner.Boot(engine, why); }, program);
}
