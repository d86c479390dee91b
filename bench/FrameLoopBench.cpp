// Per-frame cost of many updating behaviours, beside a plain loop of virtual
// calls over the same number of heap objects, and the memory of an empty scene
// object with its transform.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

struct Work {
  static inline volatile int sink = 0;
};

// Outside the anonymous namespace, so the compiler cannot assume it knows every
// class derived from Plain.
struct Plain {
  virtual ~Plain() = default;
  virtual void Update() = 0;
};
struct PlainSpinner : Plain {
  int n = 0;
  void Update() override { Work::sink = ++n; }
};
// A second class, as a frame has many: with one known target the compiler
// compares the function pointer against it and inlines instead of calling.
struct PlainIdle : Plain {
  void Update() override {}
};

namespace {

class Spinner : public engine::Behaviour {
 public:
  int n = 0;
  void Update() override { Work::sink = ++n; }
};

constexpr int kObjects = 10000;

double g_engineNs = 0, g_plainNs = 0;

std::unique_ptr<engine::Engine> MakeEngine() {
  engine::Log::ClearSinks();
  engine::EngineOptions options;
  options.device.root = "/tmp/client417-bench";
  return std::make_unique<engine::Engine>(std::move(options));
}

void BM_EngineFrame(benchmark::State& state) {
  auto engine = MakeEngine();
  for (int i = 0; i < kObjects; ++i) engine::GameObject::Create("o")->AddComponent<Spinner>();
  engine->Step(1);  // Start runs once
  for (auto _ : state) engine->Step(1, 1.0 / 60);
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// What a frame really walks: objects allocated one by one, visited in an order
// unrelated to their addresses, each through an indirect call (the compiler
// can neither see the dynamic type past the barrier nor guess a single target).
void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Plain>> objects;
  for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<PlainSpinner>());
  auto idle = std::make_unique<PlainIdle>();
  benchmark::DoNotOptimize(idle.get());
  std::vector<Plain*> order;
  for (auto& o : objects) order.push_back(o.get());
  std::shuffle(order.begin(), order.end(), std::mt19937(417));
  for (auto _ : state) {
    for (Plain* o : order) {
      asm volatile("" : "+r"(o));  // the dynamic type is unknown here
      o->Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_EngineFrame);
BENCHMARK(BM_PlainVirtualLoop);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.benchmark_name() == "BM_EngineFrame") g_engineNs = r.GetAdjustedRealTime();
      if (r.benchmark_name() == "BM_PlainVirtualLoop") g_plainNs = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

size_t BytesPerEmptyObject() {
  auto engine = MakeEngine();
  constexpr int n = 10000;
  size_t before = bench::g_allocatedBytes.load();
  for (int i = 0; i < n; ++i) engine::GameObject::Create("");
  return (bench::g_allocatedBytes.load() - before) / n;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_plainNs > 0)
    std::printf("\nframe of %d updating behaviours / plain virtual loop: %.2fx (goal: at most 3x)\n", kObjects,
                g_engineNs / g_plainNs);
  std::printf("memory per empty scene object with its transform: %zu bytes (heap, excluding allocator overhead)\n",
              BytesPerEmptyObject());
  return 0;
}
