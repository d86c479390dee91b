#include "apps/common/Host.h"

#include "engine/EngineTypes.h"
#include "engine/channelsdk/ChannelSdk.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/AudioMixer.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/FreeTypeFont.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/framework/BuildSettings.h"

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace apphost {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Installed before anything is logged, so whoever sees the first line can stop
// the run with SIGINT/SIGTERM and get a clean quit (one that arrives while
// booting is acted on before the first frame).
struct StopSignals {
  StopSignals() {
    g_stop = 0;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
  }
  ~StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
};

// Texts lay out and draw with the installed CJK font when there is one; the
// built-in metrics stay otherwise.
void UseSystemFont() {
  static const bool installed = [] {
    std::string path = engine::FreeTypeFont::FindSystemFont();
    return !path.empty() && engine::FreeTypeFont::InstallAsDefault(path);
  }();
  if (!installed) engine::Log::Warning("no CJK font found: texts use the built-in metrics and draw as boxes");
}

bool SaveScreenshot(const std::string& path, const std::string& program) {
  engine::FramePainter painter;
  std::string error;
  if (!painter.SaveScreenshot(path, &error)) {
    std::fprintf(stderr, "%s: screenshot failed: %s\n", program.c_str(), error.c_str());
    return false;
  }
  engine::Log::Info(fmt::format("Screenshot saved to {}", path));
  return true;
}

}  // namespace

bool BootFirstScene(engine::Engine& engine, std::string* error) {
  if (!engine.scenes().UseScenesOfPackage(engine.device(), error)) return false;
  if (!engine.scenes().LoadSceneNow(0)) {
    *error = "the first scene of the package could not be loaded";
    return false;
  }
  return true;
}

int RunHost(const HostOptions& options, const std::function<bool(engine::Engine&, std::string*)>& boot,
            const std::string& program) {
  StopSignals signals;
  engine::Log::AddSink(std::make_shared<engine::ConsoleSink>());
  if (!options.logJson.empty()) {
    auto sink = std::make_shared<engine::JsonLinesSink>(options.logJson);
    if (!sink->ok()) {
      std::fprintf(stderr, "%s: cannot write the log file %s\n", program.c_str(), options.logJson.c_str());
      return 2;
    }
    engine::Log::AddSink(sink);
  }
  for (const auto& [name, value] : options.settings) {
    if (!LuaFramework::BuildSettings::Set(name, value)) {
      std::fprintf(stderr, "%s: unknown build setting '%s'\n", program.c_str(), name.c_str());
      return 2;
    }
  }

  engine::EngineOptions engineOptions;
  engineOptions.device = options.device;
  if (!options.fixedDt) engineOptions.clock = std::make_shared<engine::RealClock>();
  engine::Engine engine(std::move(engineOptions));
  if (!options.device.package.empty() && !engine.device().PackageReadable()) {
    std::fprintf(stderr, "%s: cannot read the package %s\n", program.c_str(), options.device.package.c_str());
    return 1;
  }
  engine::RegisterEngineTypes();
  LuaFramework::RegisterGameTypes();
  if (!options.audioWav.empty()) engine::AudioMixer::Current().set_capture(true);
  if (!options.channelLogin.empty()) {
    using Outcome = engine::channelsdk::ChannelSdk::LoginOutcome;
    engine::channelsdk::ChannelSdk::Instance().loginOutcome = options.channelLogin == "succeed" ? Outcome::Succeed
                                                              : options.channelLogin == "fail"  ? Outcome::Fail
                                                                                                : Outcome::Cancel;
  }
  UseSystemFont();

  std::string error;
  if (!boot(engine, &error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  double elapsed = 0;
  int frames = 0;
  bool shotTaken = false, shotOk = options.screenshot.empty();
  while (!engine.quitRequested()) {
    if (g_stop) {
      engine.Quit(0);
      break;
    }
    if (options.frames && frames >= *options.frames) break;
    if (options.seconds && elapsed >= *options.seconds) break;
    if (options.fixedDt) {
      engine.Step(1, *options.fixedDt);
      elapsed += *options.fixedDt;
    } else {
      // Real time at the target frame rate (the mobile default, 30, when unset).
      int fps = engine.device().targetFrameRate > 0 ? engine.device().targetFrameRate : 30;
      auto frameStart = Clock::now();
      engine.RunFrame();
      next += std::chrono::microseconds(1000000 / fps);
      if (next < Clock::now()) next = Clock::now();
      std::this_thread::sleep_until(next);
      elapsed += std::chrono::duration<double>(Clock::now() - frameStart).count();
    }
    ++frames;
    if (!options.screenshot.empty() && options.screenshotFrame && frames == *options.screenshotFrame) {
      shotOk = SaveScreenshot(options.screenshot, program);
      shotTaken = true;
    }
  }
  if (!options.screenshot.empty() && !shotTaken) {
    if (options.screenshotFrame) {
      std::fprintf(stderr, "%s: no screenshot: the run ended after %d frames, before frame %d\n", program.c_str(),
                   frames, *options.screenshotFrame);
    } else {
      shotOk = SaveScreenshot(options.screenshot, program);
    }
  }
  bool audioOk = true;
  if (!options.audioWav.empty()) {
    audioOk = engine::AudioMixer::WriteWav(options.audioWav, engine::AudioMixer::Current().captured());
    if (!audioOk)
      std::fprintf(stderr, "%s: cannot write the audio file %s\n", program.c_str(), options.audioWav.c_str());
  }
  engine.Shutdown();
  // A screenshot or audio file that was asked for and not written fails a run
  // that would otherwise have succeeded.
  if ((!shotOk || !audioOk) && engine.exitCode() == 0) return 1;
  return engine.exitCode();
}

}  // namespace apphost
