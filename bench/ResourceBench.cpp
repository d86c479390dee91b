// 10,000 queued asynchronous requests on one open bundle, served by the
// resource manager's one routine, beside the baseline of one routine awaiting
// the same 10,000 engine loads itself. Per run: requests per frame, heap
// allocations per request while issuing (the pools are warm after the first
// iteration) and while serving. Prints the ratios at the end.

#include "bench/BenchSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetLoadOperation.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/framework/AppConst.h"
#include "game/resources/ResourceManager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"

using bench::g_allocations;

namespace {

using LuaFramework::AppConst;
using LuaFramework::AssetResult;
using LuaFramework::ResourceManager;

// Requests cycle through the assets by i % kAssets, so each of the 16 is asked for 10,000 / 16 =
// 625 times.
constexpr int kRequests = 10000;
constexpr int kAssets = 16;
const std::string kBundle = "queue.assetbundle";

// Writes a bundle and its manifest to the content folder, then starts a manager on them. Both
// benchmarks share this one setup, so they load the same assets from the same open bundle.
struct Stage {
  bench::TempEngine temp{engine::RuntimePlatform::Ios};
  engine::GameObject* host = nullptr;
  ResourceManager* manager = nullptr;
  engine::AssetBundle* bundle = nullptr;
  std::vector<std::string> names;

  Stage() {
    engine::Log::SetEnabled(false);
    AppConst::ResetForNewDevice();
    // File names are appended to this path directly, so it has to end with a separator.
    std::string content = AppConst::AppContentPath();
    engine::fs::CreateDirectories(content);
    engine::BundleWriter writer(kBundle);
    for (int i = 0; i < kAssets; ++i) {
      names.push_back(fmt::format("t{:02}", i));
      // Asset 3 is named t03 and holds 256 times the letter d.
      writer.Add(names.back(), "TextAsset", std::string(256, static_cast<char>('a' + i)));
    }
    std::string bytes = writer.Build();
    engine::fs::WriteFile(content + kBundle, bytes);
    std::string error;
    // The manifest carries the MD5 of the finished bundle bytes, so it can be made only after
    // Build() and must be remade if the contents change.
    auto manifest = engine::AssetBundleManifest::Create("iOS", {{kBundle, engine::Md5(bytes), 0, {}}}, &error);
    engine::BundleWriter m("iOS");
    m.Add("AssetBundleManifest", "AssetBundleManifest", manifest->ToJson());
    engine::fs::WriteFile(content + "iOS", m.Build());

    host = engine::GameObject::Create("GameManager");
    manager = host->AddComponent<ResourceManager>();
    manager->Initialize();
    // Open and fully loaded: the queued requests below are FromBundle ones.
    manager->LoadAssetSync<engine::TextAsset>(kBundle, names[0]);
    // The baseline calls this bundle directly, without going through the manager.
    bundle = engine::AssetBundle::Find(kBundle);
    if (!bundle) std::fprintf(stderr, "ResourceBench: the bundle did not open\n");
  }
};

// Built on the first call and kept until the program exits, so the open bundle and warmed pools
// carry over between benchmark runs.
Stage& TheStage() {
  static Stage stage;
  return stage;
}

// The baseline's routine host.
class Loader final : public engine::Component {
 public:
  std::string_view TypeName() const override { return "Loader"; }
  // The coroutine keeps these pointers across frames, so the bundle, the names and the counter
  // must all outlive it.
  engine::Routine LoadAll(engine::AssetBundle* bundle, const std::vector<std::string>* names, int* served) {
    // One operation reused for every load, as the manager's routine does.
    engine::AssetLoadOperation op;
    for (int i = 0; i < kRequests; ++i) {
      bundle->LoadAssetAsync((*names)[static_cast<size_t>(i % kAssets)], op);
      co_await op;
      // A load without an asset isn't counted, so it shows up as a missing request in Iterate().
      if (op.asset()) ++*served;
    }
  }
};

// frames holds the latest iteration's value, while the allocation counts are minima over all
// iterations. Those start at the largest double so that the first measurement replaces them.
struct Measured {
  double frames = 0;
  double issueAllocs = std::numeric_limits<double>::max();
  double serveAllocs = std::numeric_limits<double>::max();
};
// Global so that main() can still read them after the benchmarks have returned.
Measured g_manager, g_engine;

// Items are requests, not iterations, so the reported rate is requests per second. Serving all of
// them in 20 frames would show 500 requests per frame.
void Report(benchmark::State& state, const Measured& m) {
  state.SetItemsProcessed(state.iterations() * kRequests);
  state.counters["requests_per_frame"] = kRequests / m.frames;
  state.counters["issue_allocs_per_request"] = m.issueAllocs / kRequests;
  state.counters["serve_allocs_per_request"] = m.serveAllocs / kRequests;
}

// One iteration: issue() starts the 10,000 loads, then frames run until
// served reaches them all; allocations are counted for both halves.
template <class Issue>
void Iterate(benchmark::State& state, Measured& m, int& served, Issue issue) {
  Stage& s = TheStage();
  served = 0;
  // Three readings of the counter split the work: a1 - a0 belongs to issuing, a2 - a1 to serving.
  uint64_t a0 = g_allocations.load();
  issue();
  uint64_t a1 = g_allocations.load();
  int frames = 0;
  // The limit of 40,000 frames ends the loop if a request is lost; the check at the end then
  // reports the error.
  while (served < kRequests && frames < 4 * kRequests) {
    s.temp.engine().Step(1);
    ++frames;
  }
  uint64_t a2 = g_allocations.load();
  m.frames = frames;
  // The minimum drops the first iteration's cost of filling the pools.
  m.issueAllocs = std::min(m.issueAllocs, static_cast<double>(a1 - a0));
  m.serveAllocs = std::min(m.serveAllocs, static_cast<double>(a2 - a1));
  if (served != kRequests) state.SkipWithError("not every request was served");
}

void BM_Manager10000QueuedRequests(benchmark::State& state) {
  Stage& s = TheStage();
  int served = 0;
  // Built once and passed to all requests. The comparison adds 1 for a delivered object and 0 for
  // a failed load.
  ResourceManager::AssetAction done = [&served](const AssetResult& r) { served += r.object != nullptr; };
  for (auto _ : state) {
    Iterate(state, g_manager, served, [&] {
      for (int i = 0; i < kRequests; ++i)
        s.manager->LoadAssetAsyncFromBundle<engine::TextAsset>(kBundle, s.names[static_cast<size_t>(i % kAssets)],
                                                               done);
    });
  }
  Report(state, g_manager);
}

void BM_Engine10000SequentialLoads(benchmark::State& state) {
  Stage& s = TheStage();
  auto* loader = s.host->AddComponent<Loader>();
  int served = 0;
  // Issuing is a single routine start here, so nearly all loads fall into the serving half, unlike
  // the manager's 10,000 separate calls.
  for (auto _ : state)
    Iterate(state, g_engine, served, [&] { loader->StartRoutine(loader->LoadAll(s.bundle, &s.names, &served)); });
  // The host belongs to the shared stage, so the loader is taken off again before the next run
  // adds its own.
  engine::Object::DestroyImmediate(loader);
  Report(state, g_engine);
}

// No real-time option here, so the names carry no suffix and main() looks them up bare.
BENCHMARK(BM_Manager10000QueuedRequests)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine10000SequentialLoads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double manager = r.rate("BM_Manager10000QueuedRequests");
    double baseline = r.rate("BM_Engine10000SequentialLoads");
    // Without both rates there is nothing to compare, and the frame counts divided by below might
    // still be zero.
    if (manager <= 0 || baseline <= 0) return;
    std::printf("\nqueued requests through the manager / engine loads awaited directly:\n");
    std::printf("  requests per second      %.2fx (%.0f vs %.0f)\n", manager / baseline, manager, baseline);
    std::printf("  requests per frame       %.2f vs %.2f\n", kRequests / g_manager.frames, kRequests / g_engine.frames);
    // The last figure is the manager's issue and serve total minus the engine's, per request:
    // 31,000 against 21,000 allocations would print 1.0000.
    std::printf(
        "  allocations per request  issue %.4f, serve %.2f (engine loads alone: %.2f); the manager adds %.4f\n",
        g_manager.issueAllocs / kRequests, g_manager.serveAllocs / kRequests, g_engine.serveAllocs / kRequests,
        (g_manager.issueAllocs + g_manager.serveAllocs - g_engine.issueAllocs - g_engine.serveAllocs) / kRequests);
  });
}
