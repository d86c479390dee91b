#pragma once
// Shared by the engine benchmarks: an engine on a throw-away device, and a
// console reporter that remembers each benchmark's items per second so main()
// can print ratios against the baseline of the same run.

#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class TempEngine {
 public:
  explicit TempEngine(engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
    char tmpl[] = "/tmp/enginebench-XXXXXX";
    root_ = mkdtemp(tmpl);
    engine::EngineOptions options;
    options.device.platform = platform;
    options.device.root = (root_ / "device").string();
    options.device.package = (root_ / "package").string();
    engine_ = std::make_unique<engine::Engine>(std::move(options));
  }
  engine::Engine& engine() { return *engine_; }
  const std::filesystem::path& root() const { return root_; }

  ~TempEngine() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
  std::unique_ptr<engine::Engine> engine_;
};

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Items per second of a benchmark, 0 when it did not run.
  double rate(const std::string& name) const {
    auto it = rates.find(name);
    return it == rates.end() ? 0 : it->second;
  }
  std::map<std::string, double> rates;
};

// Runs the selected benchmarks and hands the rates to report.
template <class Report>
int RunAndReport(int argc, char** argv, Report report) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
