/*
 * Fills in missing device paths, makes its own capture the sole log sink, and only then builds the
 * engine, so start-up messages are captured.
 */
#include "tests/support/TestEngine.h"

#include "engine/EngineTypes.h"

namespace testing_support {

TestEngine::TestEngine(engine::DeviceSettings device) : log_(std::make_shared<engine::CaptureSink>()) {
  if (device.root.empty()) device.root = dir_ / "device";
  if (device.package.empty()) device.package = dir_ / "package";
  engine::Log::ClearSinks();
  engine::Log::SetEnabled(true);
  engine::Log::AddSink(log_);
  engine::RegisterEngineTypes();
  engine::EngineOptions options;
  options.device = std::move(device);
  engine_ = std::make_unique<engine::Engine>(std::move(options));
}

TestEngine::~TestEngine() {
  // The engine goes first so that its shutdown messages still reach log_.
  engine_.reset();
  engine::Log::RemoveSink(log_);
}

}  // namespace testing_support
