// Unzip throughput: ZipUtility::Unzip (which inflates on 4 threads) against
// Info-ZIP `unzip -q -o` run as 4 processes over disjoint quarters of the
// entries (balanced by size), on the same archive of 5,000 files and 200 MiB
// (mixed sizes, half compressible text, half incompressible bundle-like data),
// and against `cp -r` of the unpacked tree, which writes the same files without
// inflating anything: the limit an unzip can approach. Each run writes into a
// fresh folder. The archive is generated at start with Info-ZIP `zip`. Prints
// the throughput ratios and the CPU seconds (user + system, all threads and
// child processes) each side spent per run.

#include "engine/core/FileUtil.h"
#include "game/data/ZipUtility.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stdfs = std::filesystem;

namespace {

struct Fixture {
  std::string root;
  std::string archive;
  int64_t bytes = 0;
  int files = 0;
  std::vector<std::pair<std::string, int64_t>> entries;  // path in the archive, size
};

constexpr int kPeerProcesses = 4;

struct Timing {
  double seconds = 0;
  double cpuSeconds = 0;
  int runs = 0;
  int64_t bytes = 0;
  double Throughput() const { return seconds > 0 ? bytes / seconds : 0; }
};

Fixture g_fixture;
Timing g_ours;
Timing g_infozip;
Timing g_copy;
int g_run = 0;

std::string Content(std::mt19937_64& rng, size_t size, bool compressible) {
  std::string s;
  s.reserve(size);
  if (compressible) {
    static const char* words[] = {"map ", "tile ", "hero ", "battle ", "mine ", "gold ", "level ", "= ", "{ ", "}\n"};
    while (s.size() < size) s += words[rng() % 10];
    s.resize(size);
  } else {
    while (s.size() < size) {
      uint64_t r = rng();
      s.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    s.resize(size);
  }
  return s;
}

void Generate() {
  char base[] = "/tmp/unzipbench-XXXXXX";
  if (!mkdtemp(base)) std::abort();
  g_fixture.root = base;
  std::string src = g_fixture.root + "/src";
  std::mt19937_64 rng(417);
  constexpr int kFiles = 5000;
  constexpr int64_t kBytes = 200LL * 1024 * 1024;
  // Mostly small files, some medium, a few large, scaled to the total.
  std::vector<double> sizes(kFiles);
  double sum = 0;
  for (double& size : sizes) {
    uint64_t pick = rng() % 100;
    size = static_cast<double>(pick < 70   ? 512 + rng() % (16 * 1024)
                               : pick < 97 ? 16 * 1024 + rng() % (120 * 1024)
                                           : 256 * 1024 + rng() % (1536 * 1024));
    sum += size;
  }
  for (int i = 0; i < kFiles; ++i) {
    size_t size =
        i + 1 < kFiles ? static_cast<size_t>(sizes[i] * kBytes / sum) : static_cast<size_t>(kBytes - g_fixture.bytes);
    std::string rel = "d" + std::to_string(i % 40) + "/s" + std::to_string(i % 7);
    std::string name = rel + "/f" + std::to_string(i) + ".bin";
    engine::fs::CreateDirectories(src + "/" + rel);
    engine::fs::WriteFile(src + "/" + name, Content(rng, size, i % 2 == 0));
    g_fixture.entries.emplace_back(name, static_cast<int64_t>(size));
    g_fixture.bytes += static_cast<int64_t>(size);
    ++g_fixture.files;
  }
  g_fixture.archive = g_fixture.root + "/bench.zip";
  std::string cmd = "cd '" + src + "' && zip -q -r '" + g_fixture.archive + "' .";
  if (std::system(cmd.c_str()) != 0) std::abort();
  std::printf("archive: %d files, %.1f MB uncompressed, %.1f MB compressed\n", g_fixture.files,
              g_fixture.bytes / 1048576.0, stdfs::file_size(g_fixture.archive) / 1048576.0);
}

// User + system seconds of this process (all threads) and its waited-for children.
double CpuSeconds() {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    getrusage(who, &u);
    total += seconds(u.ru_utime) + seconds(u.ru_stime);
  }
  return total;
}

// The entries split into disjoint groups of about equal bytes. A group takes
// whole top folders, largest first, so no two processes race to create the
// same folder (Info-ZIP fails an entry whose folder appears under it).
std::vector<std::vector<std::string>> SplitEntries(int groups) {
  std::map<std::string, std::pair<int64_t, std::vector<std::string>>> folders;
  for (const auto& [name, size] : g_fixture.entries) {
    auto& folder = folders[name.substr(0, name.find('/'))];
    folder.first += size;
    folder.second.push_back(name);
  }
  std::vector<std::pair<int64_t, std::vector<std::string>>> sorted;
  for (auto& [top, folder] : folders) sorted.push_back(std::move(folder));
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<std::string>> out(groups);
  std::vector<int64_t> load(groups, 0);
  for (auto& [size, names] : sorted) {
    int g = static_cast<int>(std::min_element(load.begin(), load.end()) - load.begin());
    out[g].insert(out[g].end(), names.begin(), names.end());
    load[g] += size;
  }
  return out;
}

template <class F>
void Measure(benchmark::State& state, Timing& timing, F&& unzipInto) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string out = g_fixture.root + "/out" + std::to_string(g_run++);
    // Every run starts with nothing left to write back from the one before,
    // or whichever runs later pays for the earlier runs' dirty pages.
    ::sync();
    state.ResumeTiming();
    double cpuStart = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    unzipInto(out);
    timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.cpuSeconds += CpuSeconds() - cpuStart;
    ++timing.runs;
    timing.bytes += g_fixture.bytes;
    state.PauseTiming();
    stdfs::remove_all(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * g_fixture.bytes);
}

void BM_InfoZipUnzip4Processes(benchmark::State& state) {
  static const auto groups = SplitEntries(kPeerProcesses);
  Measure(state, g_infozip, [](const std::string& out) {
    // Entry names go straight to argv: no shell, no pattern characters in them.
    engine::fs::CreateDirectories(out);
    std::array<pid_t, kPeerProcesses> pids{};
    for (int p = 0; p < kPeerProcesses; ++p) {
      std::vector<const char*> argv{"unzip", "-q", "-o", g_fixture.archive.c_str(), "-d", out.c_str()};
      for (const std::string& e : groups[p]) argv.push_back(e.c_str());
      argv.push_back(nullptr);
      pids[p] = fork();
      if (pids[p] < 0) std::abort();
      if (pids[p] == 0) {
        execvp("unzip", const_cast<char* const*>(argv.data()));
        _exit(127);
      }
    }
    for (pid_t pid : pids) {
      int status = 0;
      if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    }
  });
}

void BM_CopyTree(benchmark::State& state) {
  Measure(state, g_copy, [](const std::string& out) {
    std::string cmd = "cp -r '" + g_fixture.root + "/src' '" + out + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
  });
}

void BM_ZipUtilityUnzip(benchmark::State& state) {
  Measure(state, g_ours, [](const std::string& out) { ZipUtility::Unzip(g_fixture.archive, out, "", nullptr); });
}

}  // namespace

BENCHMARK(BM_CopyTree)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfoZipUnzip4Processes)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipUtilityUnzip)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Generate();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto cpu = [](const Timing& t) { return t.runs ? t.cpuSeconds / t.runs : 0.0; };
  std::printf("CPU seconds per run: ours %.2f, %d x unzip %.2f, cp -r %.2f\n", cpu(g_ours), kPeerProcesses,
              cpu(g_infozip), cpu(g_copy));
  if (g_infozip.Throughput() > 0 && g_ours.Throughput() > 0) {
    std::printf("Unzip throughput %.1f MB/s, %d x unzip -q -o %.1f MB/s, ratio %.2f (goal >= 0.90)\n",
                g_ours.Throughput() / 1048576.0, kPeerProcesses, g_infozip.Throughput() / 1048576.0,
                g_ours.Throughput() / g_infozip.Throughput());
  }
  if (g_copy.Throughput() > 0 && g_ours.Throughput() > 0) {
    std::printf("Unzip throughput %.1f MB/s, cp -r (limit) %.1f MB/s, ratio %.2f (goal >= 0.80)\n",
                g_ours.Throughput() / 1048576.0, g_copy.Throughput() / 1048576.0,
                g_ours.Throughput() / g_copy.Throughput());
  }
  stdfs::remove_all(g_fixture.root);
  return 0;
}
