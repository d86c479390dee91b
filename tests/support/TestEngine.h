#pragma once
// An engine on an emulated device in a temporary folder, with a stepped clock
// and a log capture: the usual fixture of engine and system tests.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <memory>

namespace testing_support {

class TestEngine {
 public:
  // The device's package defaults to a folder "package" in the temp dir (an
  // Android device then reads it as a missing .apk unless a test builds one).
  explicit TestEngine(engine::DeviceSettings device = {});
  ~TestEngine();

  engine::Engine& engine() { return *engine_; }
  engine::Engine* operator->() { return engine_.get(); }
  engine::CaptureSink& log() { return *log_; }
  const TempDir& dir() const { return dir_; }

  // Frames at 30 per second by default.
  void Step(int frames = 1, double dt = 1.0 / 30.0) { engine_->Step(frames, dt); }

 private:
  TempDir dir_;
  std::shared_ptr<engine::CaptureSink> log_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
