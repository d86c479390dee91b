#include "apps/common/Host.h"

#include "engine/EngineTypes.h"
#include "engine/channelsdk/ChannelSdk.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/media/AudioMixer.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/Window.h"
#include "engine/render/FrameBuffer.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/FreeTypeFont.h"
#include "engine/ui/UiSystem.h"
#include "engine/web/Transfers.h"
#include "game/GameTypes.h"
#include "game/framework/BuildSettings.h"
#include "game/startup/GlobalGenerator.h"

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace apphost {
namespace {

// Written by the signal handler and read by the frame loop; volatile sig_atomic_t is the type the
// language allows for that.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Installed before anything is logged, so whoever sees the first line can stop
// the run with SIGINT/SIGTERM and get a clean quit (one that arrives while
// booting is acted on before the first frame).
struct StopSignals {
  StopSignals() {
    // Clears a stop left by an earlier run in the same process, which would otherwise end this one
    // before its first frame.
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
  // A function-local static, so the font is searched for and installed once per process, and later
  // calls reuse the outcome.
  static const bool installed = [] {
    std::string path = engine::FreeTypeFont::FindSystemFont();
    return !path.empty() && engine::FreeTypeFont::InstallAsDefault(path);
  }();
  if (!installed) engine::Log::Warning("no CJK font found: texts use the built-in metrics and draw as boxes");
}

// Why the run failed, on stderr as "program: why" and in the JSON log.
void Report(const std::string& program, const std::string& why) {
  engine::Log::WriteUntagged(engine::LogLevel::Error, program + ": " + why);
}

bool SaveScreenshot(const std::string& path, const std::string& program) {
  engine::FramePainter painter;
  std::string error;
  if (!painter.SaveScreenshot(path, &error)) {
    Report(program, "screenshot failed: " + error);
    return false;
  }
  engine::Log::Info(fmt::format("Screenshot saved to {}", path));
  return true;
}

// The components that start the facade (GlobalGenerator on wake-up, Main on
// its first frame), inactive objects included: an inactive one is still the
// scene's own choice.
bool HasBootstrap(const engine::Scene& scene) {
  for (engine::GameObject* root : scene.GetRootGameObjects()) {
    if (root->GetComponentInChildren<LuaFramework::GlobalGenerator>(true) ||
        root->GetComponentInChildren<LuaFramework::Main>(true))
      return true;
  }
  return false;
}

}  // namespace

bool BootFirstScene(engine::Engine& engine, std::string* error) {
  if (!engine.scenes().UseScenesOfPackage(engine.device(), error)) return false;
  if (!engine.scenes().LoadSceneNow(0)) {
    *error = "the first scene of the package could not be loaded";
    return false;
  }
  // Without a bootstrap component nothing would ever start and nothing would
  // say so: the run would idle to its end.
  if (!HasBootstrap(engine.scenes().activeScene())) {
    *error = fmt::format(
        "the first scene '{}' has no bootstrap object: no object carries a GlobalGenerator or Main component, so "
        "nothing starts",
        engine.scenes().activeScene().name());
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
      std::string names;
      for (const std::string& known : LuaFramework::BuildSettings::Names())
        names += (names.empty() ? "" : ", ") + known;
      std::fprintf(stderr, "%s: unknown build setting '%s' (the build settings: %s)\n", program.c_str(), name.c_str(),
                   names.c_str());
      return 2;
    }
  }

  engine::InputPlayer player(options.taps);
  if (!options.inputFile.empty()) {
    std::string why;
    auto script = engine::ReadInputScript(options.inputFile, &why);
    if (!script) {
      Report(program, "--input: " + why);
      return 2;
    }
    player.Add(*script);
  }
  // The window opens before anything boots: without a display the run ends
  // at once.
  std::unique_ptr<engine::Window> window;
  if (options.window) {
    std::string why;
    window = engine::Window::Open(options.device.identifier + " " + options.device.version, options.device.screenWidth,
                                  options.device.screenHeight, &why);
    if (!window) {
      Report(program, "--window: " + why);
      return 2;
    }
  }
  std::unique_ptr<engine::InputRecorder> recorder;
  if (!options.recordInput.empty()) {
    recorder = std::make_unique<engine::InputRecorder>(options.recordInput);
    if (!recorder->ok()) {
      Report(program, "cannot write the input record " + options.recordInput);
      return 2;
    }
  }

  engine::EngineOptions engineOptions;
  engineOptions.device = options.device;
  if (!options.fixedDt) engineOptions.clock = std::make_shared<engine::RealClock>();
  engine::Engine engine(std::move(engineOptions));
  if (!options.device.package.empty() && !engine.device().PackageReadable()) {
    Report(program, "cannot read the package " + options.device.package);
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
    Report(program, error);
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  const auto loopStart = Clock::now();
  auto next = loopStart;
  double elapsed = 0;
  int frames = 0;
  bool shotTaken = false, shotOk = options.screenshot.empty();
  engine::FramePainter painter;
  engine::FrameBuffer shown;
  while (!engine.quitRequested()) {
    if (g_stop) {
      engine.Quit(0);
      break;
    }
    if (options.frames && frames >= *options.frames) break;
    if (options.seconds && elapsed >= *options.seconds) break;
    if (window) {
      engine::Window::Events events = window->Poll();
      if (events.closed) {
        engine.Quit(0);
        break;
      }
      // A resize is a step too, so a recorded run replays on the same screen.
      if (events.width > 0 && events.height > 0 &&
          (events.width != engine.device().screenWidth() || events.height != engine.device().screenHeight())) {
        engine::InputAction resize;
        resize.type = engine::InputAction::Type::Resize;
        resize.width = events.width;
        resize.height = events.height;
        events.input.insert(events.input.begin(), resize);
      }
      for (engine::InputAction& a : events.input) {
        a.frame = frames + 1;
        engine::InjectInput(a);
        if (recorder) recorder->Record(a);
      }
    }
    player.Inject(frames + 1);
    auto frameStart = Clock::now();
    if (options.fixedDt) {
      engine::WaitForTransfers(options.waitLimit);
      engine.Step(1, *options.fixedDt);
    } else {
      engine.RunFrame();
    }
    if (window) {
      painter.Paint(shown);
      window->Present(shown);
    }
    if (options.fixedDt) {
      elapsed += *options.fixedDt;
    } else {
      // Real time at the target frame rate (the mobile default, 30, when unset).
      int fps = engine.device().targetFrameRate > 0 ? engine.device().targetFrameRate : 30;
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
  if (window) {
    // What the person saw: the frame rate the window kept, painting included.
    double seconds = std::chrono::duration<double>(Clock::now() - loopStart).count();
    engine::Log::Info(fmt::format("Window: {} frames in {:.2f} s ({:.1f} frames per second)", frames, seconds,
                                  seconds > 0 ? frames / seconds : 0.0));
  }
  if (!options.screenshot.empty() && !shotTaken) {
    if (options.screenshotFrame) {
      Report(program, fmt::format("no screenshot: the run ended after {} frames, before frame {}", frames,
                                  *options.screenshotFrame));
    } else {
      shotOk = SaveScreenshot(options.screenshot, program);
    }
  }
  bool audioOk = true;
  if (!options.audioWav.empty()) {
    audioOk = engine::AudioMixer::WriteWav(options.audioWav, engine::AudioMixer::Current().captured());
    if (!audioOk) Report(program, "cannot write the audio file " + options.audioWav);
  }
  engine.Shutdown();
  // A screenshot or audio file that was asked for and not written fails a run
  // that would otherwise have succeeded.
  if ((!shotOk || !audioOk) && engine.exitCode() == 0) return 1;
  return engine.exitCode();
}

}  // namespace apphost
