/*
 * Polls the loading view once per frame and mirrors it to the console. A changed status text goes
 * through the log; on a terminal a progress bar is then redrawn on one line, with the download
 * rate measured between samples. The bar has to be cleared before other output, and barShown_
 * tracks whether there is one to clear.
 */
#include "apps/client/ConsoleProgress.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/update/AppView.h"
#include "game/update/GameManager.h"

#include <fmt/format.h>

#include <cstdlib>

namespace {

// Units step by 1024: 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
std::string Bytes(int64_t n) {
  if (n >= 1024 * 1024) return fmt::format("{:.1f} MB", static_cast<double>(n) / (1024.0 * 1024.0));
  if (n >= 1024) return fmt::format("{:.1f} KB", static_cast<double>(n) / 1024.0);
  return fmt::format("{} B", n);
}

}  // namespace

ConsoleProgress::ConsoleProgress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

// The engine owns the hook and is gone by now.
ConsoleProgress::~ConsoleProgress() { ClearBar(); }

void ConsoleProgress::Attach(engine::Engine& engine) {
  engine.AddFrameHook(engine::FramePhase::PostLateUpdate, [this] { Poll(); });
}

// Returns to the start of the line and erases to its end. Without a bar it writes nothing, so
// piped output stays free of escape codes.
void ConsoleProgress::ClearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  barShown_ = false;
}

void ConsoleProgress::Poll() {
  using namespace std::chrono;
  // Looked up again only while absent (first frames, after a restart).
  if (!view_) {
    engine::GameObject* panel = engine::GameObject::Find("LoadingPanel");
    view_ = engine::Ref<LuaFramework::AppView>(panel ? panel->GetComponent<LuaFramework::AppView>() : nullptr);
  }
  if (!game_) {
    engine::GameObject* host = engine::GameObject::Find("GameManager");
    game_ = engine::Ref<LuaFramework::GameManager>(host ? host->GetComponent<LuaFramework::GameManager>() : nullptr);
  }
  LuaFramework::AppView* view = view_.get();
  if (!view || !view->desc) return;
  const std::string& status = view->desc->text();
  if (status != status_) {
    status_ = status;
    ClearBar();
    // Through the log, so the JSON log keeps the reasons the terminal shows.
    engine::Log::WriteUntagged(engine::LogLevel::Info, status);
  }
  // An exit code of 0 turns this off. The quitting check keeps the error from being logged again
  // on frames that still run after Quit.
  if (quitAtError_ && view->button && view->button->gameObject()->activeInHierarchy() &&
      !engine::Application::isQuitting()) {
    ClearBar();
    engine::Log::Error(fmt::format("The boot ended at the error button: {}", status));
    engine::Application::Quit(quitAtError_);
    return;
  }
  if (!terminal_) return;
  std::string percent = view->progress ? view->progress->text() : "";
  auto now = steady_clock::now();
  // lastDraw_ moves only when a bar is drawn, so a change that arrives too early is picked up by a
  // later poll.
  if (now - lastDraw_ < milliseconds(100)) return;
  int64_t done = game_ ? game_->BytesDownloaded() : 0;
  int64_t total = game_ ? game_->BytesToDownload() : 0;
  if (percent == percent_ && total == 0) return;
  percent_ = percent;
  double seconds = duration<double>(now - rateSince_).count();
  // The rate is renewed after at least half a second, which keeps the figure steady: 3 MB gained
  // in 0.5 s shows as 6.0 MB/s. A byte count that went down starts a new sample with rate 0
  // instead of a negative one.
  if (seconds >= 0.5 || done < rateBytes_) {
    rate_ = done >= rateBytes_ && seconds > 0 ? static_cast<double>(done - rateBytes_) / seconds : 0;
    rateBytes_ = done;
    rateSince_ = now;
  }
  // atof stops at the percent sign and gives 0 for text without a leading number. "42%" becomes
  // 0.42, which fills 12 of the 30 cells.
  double fraction = std::atof(percent.c_str()) / 100.0;
  // Keeps both cell counts below within 0 to 30; a negative count would turn into a huge string
  // length.
  fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
  const int width = 30;
  int filled = static_cast<int>(fraction * width);
  std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
  std::string line = fmt::format("\r\033[K{} {:>8}", bar, percent.empty() ? "" : percent);
  if (total > 0) line += fmt::format("  {} / {}  {}/s", Bytes(done), Bytes(total), Bytes(static_cast<int64_t>(rate_)));
  // The cursor goes back to the line's start, so a log line written before the
  // next redraw replaces the bar instead of running on after it.
  line += "\r";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  barShown_ = true;
  lastDraw_ = now;
}
