#pragma once
// Shared by the engine benchmarks: an engine on a throw-away device, and a
// console reporter that remembers each benchmark's items per second so main()
// can print ratios against the baseline of the same run.

#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

// Remembers each benchmark's real time per iteration, for ratios of times.
class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) ns_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the repetitions when there are several, else the one run; 0 when it did not run.
  double nanoseconds(const std::string& name) const {
    if (auto it = ns_.find(name + "_median"); it != ns_.end()) return it->second;
    auto it = ns_.find(name);
    return it == ns_.end() ? 0 : it->second;
  }
  // "what: R.RRx (goal: goal)", measured's time over baseline's; nothing when either did not run.
  void PrintRatio(const char* what, const char* measured, const char* baseline, const char* goal) const {
    double m = nanoseconds(measured), b = nanoseconds(baseline);
    if (m > 0 && b > 0) std::printf("%s: %.2fx (goal: %s)\n", what, m / b, goal);
  }

 private:
  std::map<std::string, double> ns_;
};

// Runs the selected benchmarks into reporter as medians of five repetitions,
// which keep ratios steady on a shared machine, unless the command line sets
// its own repetitions.
inline void RunMedians(int argc, char** argv, TimeReporter& reporter) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!given) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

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
