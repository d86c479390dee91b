#pragma once
// Shows the loading view on the console: every new status text as a line,
// and on a terminal a live one-line bar (percentage, bytes, rate) redrawn at
// most 10 times a second. Into a pipe or a file only the status lines go.
// Runs as a frame hook on the main thread; it only reads the loading view and
// the game manager, found again after a restart.

#include "engine/core/Object.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {
class Engine;
}
namespace LuaFramework {
class AppView;
class GameManager;
}  // namespace LuaFramework

class ConsoleProgress {
 public:
  ConsoleProgress(std::FILE* out, bool terminal);
  ~ConsoleProgress();
  // Adds the frame hook; this object must outlive the engine.
  void Attach(engine::Engine& engine);
  void Poll();
  // Headless, nobody can press the loading view's error button: once it shows,
  // the error line is logged and the application quits with exitCode.
  void QuitAtErrorButton(int exitCode) { quitAtError_ = exitCode; }

 private:
  void ClearBar();

  std::FILE* out_;
  bool terminal_;
  int quitAtError_ = 0;  // 0: the button waits for the person
  engine::Ref<LuaFramework::AppView> view_;
  engine::Ref<LuaFramework::GameManager> game_;
  std::string status_;
  std::string percent_;
  bool barShown_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::chrono::steady_clock::time_point rateSince_{};
  int64_t rateBytes_ = 0;
  double rate_ = 0;
};
