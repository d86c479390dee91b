// Bundle costs beside plain reads of the same bytes, in one run:
//   - opening 500 bundles with their dependencies from disk (the manifest's
//     order) against opening the 500 files and reading the same header and
//     table of contents, then closing them;
//   - opening one bundle and making 1,000 synchronous loads from it against
//     opening the same file and reading the same 1,000 payloads from it.
// Prints the ratios at the end.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kBundles = 500;
constexpr int kLoads = 1000;
constexpr size_t kPayload = 2048;

std::string g_root;
std::unique_ptr<AssetBundleManifest> g_manifest;

std::string Payload(int i, size_t size) {
  std::string s(size, 'a');
  for (size_t k = 0; k < size; ++k) s[k] = static_cast<char>('a' + (i * 31 + k) % 26);
  return s;
}

std::string BundleName(int i) { return fmt::format("b{:03}.assetbundle", i); }

// Reads exactly size bytes at offset, or fewer at the end of the file.
size_t ReadAt(int fd, uint64_t offset, char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// What opening a bundle reads: the header, then the table of contents it
// announces (its size at offset 12).
std::string PlainReadHeaderAndTable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char header[BundleFile::kHeaderSize];
  std::string table;
  if (ReadAt(fd, 0, header, sizeof header) == sizeof header) {
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(header[12 + i])) << (8 * i);
    table.resize(size);
    table.resize(ReadAt(fd, BundleFile::kHeaderSize, table.data(), size));
  }
  ::close(fd);
  return table;
}

void Setup() {
  char tmpl[] = "/tmp/bundlebench.XXXXXX";
  g_root = mkdtemp(tmpl);
  // Bundle i depends on i/2 and i/3: chains a few deep with shared dependencies.
  std::vector<AssetBundleManifest::Bundle> list;
  for (int i = 0; i < kBundles; ++i) {
    BundleWriter w(BundleName(i));
    for (int a = 0; a < 8; ++a) w.Add(fmt::format("asset{}", a), "TextAsset", Payload(i + a, 512));
    std::string bytes = w.Build();
    fs::WriteFile(g_root + "/" + BundleName(i), bytes);
    AssetBundleManifest::Bundle b{BundleName(i), Md5(bytes), Crc32(bytes), {}};
    if (i > 1) b.dependencies.push_back(BundleName(i / 2));
    if (i > 2 && i / 3 != i / 2) b.dependencies.push_back(BundleName(i / 3));
    list.push_back(std::move(b));
  }
  g_manifest = AssetBundleManifest::Create("Android", std::move(list), nullptr);

  BundleWriter big("big.assetbundle");
  for (int i = 0; i < kLoads; ++i) big.Add(fmt::format("text{}", i), "TextAsset", Payload(i, kPayload));
  fs::WriteFile(g_root + "/big.assetbundle", big.Build());
}

void BM_Open500BundlesWithDependencies(benchmark::State& state) {
  std::map<std::string, std::vector<std::string>> deps;
  for (int i = 0; i < kBundles; ++i) deps[BundleName(i)] = g_manifest->GetAllDependencies(BundleName(i));
  for (auto _ : state) {
    // As the registry does: each bundle's dependencies first, then the bundle.
    for (int i = kBundles - 1; i >= 0; --i) {
      for (const std::string& d : deps[BundleName(i)])
        if (!AssetBundle::Find(d)) AssetBundle::LoadFromFile(g_root + "/" + d);
      if (!AssetBundle::Find(BundleName(i))) AssetBundle::LoadFromFile(g_root + "/" + BundleName(i));
    }
    state.PauseTiming();
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
    state.ResumeTiming();
  }
}

void BM_Read500BundleHeadersPlain(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int i = kBundles - 1; i >= 0; --i) paths.push_back(g_root + "/" + BundleName(i));
  for (auto _ : state)
    for (const std::string& p : paths) benchmark::DoNotOptimize(PlainReadHeaderAndTable(p));
}

void BM_OpenAnd1000SyncLoadsFromOneBundle(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kLoads; ++i) names.push_back(fmt::format("text{}", i));
  for (auto _ : state) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(g_root + "/big.assetbundle");
    for (const std::string& n : names) benchmark::DoNotOptimize(bundle->LoadAsset<TextAsset>(n));
    state.PauseTiming();
    bundle->Unload(true);
    state.ResumeTiming();
  }
}

// The same payloads read from the same file, opened in the timed part too.
void BM_OpenAnd1000PlainPayloadReads(benchmark::State& state) {
  std::string error;
  std::shared_ptr<const BundleFile> file = BundleFile::Open(g_root + "/big.assetbundle", &error);
  if (!file) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<BundleEntry> entries = file->entries();
  file.reset();
  const std::string path = g_root + "/big.assetbundle";
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (const BundleEntry& e : entries) {
      std::string data(e.size, '\0');
      ReadAt(fd, e.offset, data.data(), data.size());
      benchmark::DoNotOptimize(data);
    }
    ::close(fd);
  }
}

BENCHMARK(BM_Open500BundlesWithDependencies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read500BundleHeadersPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAnd1000SyncLoadsFromOneBundle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAnd1000PlainPayloadReads)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  Setup();
  EngineOptions options;
  options.device.root = g_root + "/device";
  options.device.package = g_root + "/package";
  Engine engine(std::move(options));

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b) {
    if (reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0)
      std::printf("%s / %s = %.2fx\n", a, b, reporter.times[a] / reporter.times[b]);
  };
  ratio("BM_Open500BundlesWithDependencies", "BM_Read500BundleHeadersPlain");
  ratio("BM_OpenAnd1000SyncLoadsFromOneBundle", "BM_OpenAnd1000PlainPayloadReads");
  benchmark::Shutdown();
  fs::RemoveAll(g_root);
  return 0;
}
