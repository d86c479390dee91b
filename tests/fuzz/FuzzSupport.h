#pragma once
// What the fuzz targets share: a scratch folder, one engine for the process,
// the report of a violated property, stepping until something holds.

#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace fuzz_targets {

// A folder of this process's own under the temporary directory, removed when
// the process ends normally.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return std::string(made ? made : "");
  }();
  static const bool removedAtExit = [] {
    if (dir.empty()) return false;
    // Registered after dir is made, so it runs before dir is destroyed.
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(dir, ec);
           }) == 0;
  }();
  (void)removedAtExit;
  if (dir.empty()) std::abort();  // no scratch folder: no target can run
  return dir;
}

// One engine for the process, its log silenced: the loaders need a scene. Its
// package is a folder (as on iOS), so targets can lay files into it.
inline engine::Engine& FuzzEngine() {
  static std::unique_ptr<engine::Engine> instance = [] {
    engine::Log::ClearSinks();
    engine::Log::SetEnabled(false);
    engine::RegisterEngineTypes();
    engine::EngineOptions options;
    options.device.platform = engine::RuntimePlatform::Ios;
    options.device.root = ScratchDir() + "/device";
    options.device.package = ScratchDir() + "/package";
    return std::make_unique<engine::Engine>(std::move(options));
  }();
  return *instance;
}

// A fault that is not an exception of the parser (a broken property, a hang).
// No target catches it: the mutation test reports it with the input, and
// under libFuzzer it ends the process as a crash, the input kept.
class PropertyViolation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] inline void Violated(const char* property) {
  throw PropertyViolation(std::string("fuzz property violated: ") + property);
}

// Steps the fuzz engine until done() holds; an input that never gets there
// within the limit hangs.
template <class Fn>
void StepUntil(Fn&& done, double seconds = 10.0) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) Violated("the input never finished (hang)");
    FuzzEngine().Step(1);
  }
}

}  // namespace fuzz_targets
