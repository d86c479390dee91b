// The update pipeline's throughput, each against a peer measured in the same
// run that does the same work (fetch, write every file, check every MD5):
//   - remote update of 2,000 files of 2 KB from the dev server against curl
//     fetching the same URLs one after another into files, then `md5sum -c`
//     over them (goal: at least 1x);
//   - one 200 MB file against `curl | tee FILE | md5sum` (goal: at least
//     0.9x), with the client's peak memory rise while it downloads (goal:
//     under 24 MB);
//   - 200 files over a link that adds 20 ms per request (the dev server's
//     delay rule): DownloadConcurrency=8 against `curl --parallel
//     --parallel-max 8` + `md5sum -c` (goal: at least 1x) and against our
//     own concurrency 1 (goal: at least 5x);
//   - the cost per file of the remote update at 200, 2,000 and 20,000 files
//     (goal: flat);
//   - the file-by-file extraction of 2,000 files from the apk, against
//     Info-ZIP unzip of the same entries.
// Both sides are timed as whole processes: the client boots the demo's first
// scene on a fresh device (frame-stepped), checks, copies the package, updates
// and quits from Main; its peak memory rise is its peak RSS over that of the same
// boot with nothing to download. The extraction is timed inside the process,
// from its first message to its last.

#include "engine/assets/Hash128.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/GameTypes.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/BuildSettings.h"
#include "game/update/AppView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stdfs = std::filesystem;
namespace fs = engine::fs;
using Clock = std::chrono::steady_clock;

namespace {

// The temporary folder that main creates before the benchmarks run. Fixtures, devices and logs
// live below it, and main removes it at the end.
std::string g_root;
// Runs a shell command, waits for it and returns its standard output, including the final newline.
// The callers that use the text take only its leading number or its first 32 characters.
std::string Sh(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// A dev server over a folder, stopped with SIGTERM by the destructor, and by
// the kernel when this process ends any other way (a failed case aborts, a
// signal, a kill): the server is our child with a parent-death signal, so no
// run leaves one behind.
class Server {
 public:
  explicit Server(const std::string& served, std::vector<std::string> faults = {}) {
    std::string log = served + "/../devserver.log";
    std::string exe = std::string(BENCH_BINARY_DIR) + "/apps/devserver/devserver";
    std::string check = served + "/417";
    std::vector<std::string> args = {exe, "--check", check, "--content", served};
    for (const std::string& f : faults) {
      args.push_back("--fault");
      args.push_back(f);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have gone between fork and prctl.
      if (getppid() != parent) _exit(1);
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(1);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    for (int i = 0; i < 200 && port_ == 0 && pid_ > 0; ++i) {
      std::string text = fs::ReadFile(log).value_or("");
      size_t at = text.find(" port ");
      if (at != std::string::npos) port_ = std::stoi(text.substr(at + 6));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

struct Entry {
  std::string name;
  std::string md5;
  int64_t size;
};

// The first line is total size, version and platform, followed by one name|md5|size line per
// entry. Two files of 2,048 bytes at version 2 start with 4096|2|Android. The body is built first
// because the total is known only after the loop.
std::string ListText(const std::vector<Entry>& entries, int64_t version) {
  int64_t total = 0;
  std::string body;
  for (const Entry& e : entries) {
    total += e.size;
    body += "\n" + e.name + "|" + e.md5 + "|" + std::to_string(e.size);
  }
  return std::to_string(total) + "|" + std::to_string(version) + "|Android" + body;
}

// A package (apk) holding scripts, a manifest bundle and extra files.
std::string BuildApk(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& extra,
                     bool contentServer) {
  std::string src = dir + "/pkg";
  std::vector<Entry> entries;
  auto add = [&](const std::string& name, const std::string& bytes) {
    fs::CreateDirectories(fs::DirectoryOf(src + "/assets/" + name));
    fs::WriteFile(src + "/assets/" + name, bytes);
    entries.push_back({name, engine::Md5Hex(bytes), static_cast<int64_t>(bytes.size())});
  };
  // Main runs once the update has ended: a client process quits there.
  add("Lua64/Main.lua", "function Main() Engine.Application.Quit(0) end\nGame = {OnInitOK = function() end}\n");
  add("Android", "manifest");
  for (const auto& [name, bytes] : extra) add(name, bytes);
  fs::WriteFile(src + "/assets/Android_files.txt", ListText(entries, 1));
  fs::WriteFile(src + "/assets/Config.txt", "417|bench|1.00");
  fs::CreateDirectories(src + "/bin/scenes");
  fs::WriteFile(src + "/bin/scenes.json", R"({"scenes": ["Boot"]})");
  fs::WriteFile(src + "/bin/scenes/Boot.json",
                *fs::ReadFile(std::string(BENCH_SOURCE_DIR) + "/demo/package/bin/scenes/Boot.json"));
  fs::CreateDirectories(dir + "/served/417");
  fs::WriteFile(dir + "/served/417/check.now",
                std::string("[Official]\ndefault,0,0,c,d") + (contentServer ? ",on\n" : "\n"));
  std::string apk = dir + "/app.apk";
  Sh("cd '" + src + "' && zip -q -r -X -0 '" + apk + "' .");
  return apk;
}

struct Stage {
  double seconds = 0;
  int64_t peakKb = 0;  // the process's peak RSS (client processes only)
};

// Boots the package on a fresh device inside this process and times the
// file-by-file extraction (the list's copy known to its end).
Stage RunExtraction(const std::string& dir, const std::string& apk, int port) {
  stdfs::remove_all(dir + "/device");
  LuaFramework::AppConst::ResetForNewDevice();
  LuaFramework::BuildSettings::Set("CheckHost", "127.0.0.1:" + std::to_string(port));
  LuaFramework::BuildSettings::Set("ContentUrl", "http://127.0.0.1:" + std::to_string(port) + "/content/");
  engine::EngineOptions options;
  options.device.root = dir + "/device";
  options.device.package = apk;
  Stage stage;
  {
    engine::Engine engine(std::move(options));
    LuaFramework::RegisterGameTypes();
    std::string scene = *fs::ReadFile(dir + "/pkg/bin/scenes/Boot.json");
    engine.scenes().SetBuildScenes({{"Boot", [scene] { return std::optional<std::string>(scene); }}});
    engine.scenes().LoadSceneNow(0);
    auto* view = engine::GameObject::Find("LoadingPanel")->GetComponent<LuaFramework::AppView>();
    const std::string list = engine.device().persistentDataPath() + "/Android_files.txt";
    Clock::time_point start{};
    bool started = false;
    for (int frame = 0; frame < 10000000; ++frame) {
      engine.Step(1);
      // The extraction begins by copying the list.
      if (!started && fs::Exists(list)) {
        started = true;
        start = Clock::now();
      }
      if (started && AppDataUtil::GetString("", "ResVersion") == "1") break;
      if (view->button && view->button->gameObject()->activeSelf()) {
        std::fprintf(stderr, "the pipeline failed\n");
        std::abort();
      }
    }
    stage.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    LuaFramework::AppFacade::Shutdown();
    AppDataUtil::ForgetAll();
  }
  return stage;
}

// The client as a player's device runs it, from fork to exit: the update and
// everything around it. Aborts when the client fails.
Stage RunClientProcess(const std::string& dir, const std::string& apk, int port, int concurrency = 1) {
  stdfs::remove_all(dir + "/device");
  std::string host = "127.0.0.1:" + std::to_string(port);
  std::vector<std::string> args = {std::string(BENCH_BINARY_DIR) + "/apps/client/client",
                                   "--package",
                                   apk,
                                   "--device",
                                   dir + "/device",
                                   "--fixed-dt",
                                   "0.0333",
                                   "--seconds",
                                   "100000",
                                   "--set",
                                   "CheckHost=" + host,
                                   "--set",
                                   "ContentUrl=http://" + host + "/content/",
                                   "--set",
                                   "DownloadConcurrency=" + std::to_string(concurrency)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  Stage stage;
  stage.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stage.peakKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the client failed (status %d)\n", status);
    std::abort();
  }
  return stage;
}

struct Fixture {
  std::string dir, apk;
  std::vector<std::string> urls;
  std::vector<std::string> md5s;
  int64_t bytes = 0;
  int files = 0;
  std::unique_ptr<Server> server;
};

double Timed(const std::string& cmd) {
  auto start = Clock::now();
  Sh(cmd);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// curl writing every file (parallel > 0: that many transfers at once), then
// md5sum checking them all, timed as whole processes.
double CurlFilesSeconds(const Fixture& f, int parallel = 0) {
  std::string out = f.dir + "/curl";
  stdfs::remove_all(out);
  fs::CreateDirectories(out);
  std::ofstream config(f.dir + "/curl.cfg"), sums(f.dir + "/curl.md5");
  for (size_t i = 0; i < f.urls.size(); ++i) {
    std::string file = out + "/" + std::to_string(i) + ".bin";
    config << "url = \"" << f.urls[i] << "\"\noutput = \"" << file << "\"\n";
    sums << f.md5s[i] << "  " << file << "\n";
  }
  config.close();
  sums.close();
  std::string flags = parallel > 0 ? " --parallel --parallel-max " + std::to_string(parallel) : "";
  return Timed("curl -s" + flags + " -K '" + f.dir + "/curl.cfg' && md5sum -c --quiet '" + f.dir + "/curl.md5'");
}

// curl | tee FILE | md5sum for one large file.
double CurlTeeSeconds(const Fixture& f) {
  return Timed("curl -s '" + f.urls[0] + "' | tee '" + f.dir + "/curl.bin' | md5sum >/dev/null");
}

// Content version 2 of count files of size bytes each, published for the
// dev server; the package lacks them all.
Fixture Published(const std::string& name, int count, int64_t size, std::vector<std::string> faults = {}) {
  Fixture f;
  f.dir = g_root + "/" + name;
  f.apk = BuildApk(f.dir, {}, true);
  std::mt19937_64 rng(417);
  std::vector<Entry> entries;
  std::string content = f.dir + "/served/content";
  for (int i = 0; i < count; ++i) {
    std::string entryName = "files/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin";
    std::string temp = content + "/incoming";
    fs::CreateDirectories(content);
    {
      std::ofstream out(temp, std::ios::binary);
      std::string block(1 << 20, '\0');
      for (int64_t left = size; left > 0;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
        for (size_t k = 0; k < n; k += 8) {
          uint64_t r = rng();
          std::memcpy(block.data() + k, &r, std::min<size_t>(8, n - k));
        }
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= static_cast<int64_t>(n);
      }
    }
    // Small files are hashed here; a large one by md5sum, without holding it.
    std::string md5 =
        size <= (1 << 20) ? engine::Md5Hex(*fs::ReadFile(temp)) : Sh("md5sum '" + temp + "'").substr(0, 32);
    std::string target = content + "/v2/" + entryName + "@" + md5;
    fs::CreateDirectories(fs::DirectoryOf(target));
    stdfs::rename(temp, target);
    entries.push_back({entryName, md5, size});
    f.urls.push_back(entryName + "@" + md5);
    f.md5s.push_back(md5);
  }
  entries.insert(entries.begin(), {{"Android", engine::Md5Hex("manifest"), 8}});
  fs::WriteFile(content + "/Android_files.txt", ListText(entries, 2));
  f.server = std::make_unique<Server>(f.dir + "/served", std::move(faults));
  for (std::string& url : f.urls) url = "http://127.0.0.1:" + std::to_string(f.server->port()) + "/content/v2/" + url;
  f.bytes = size * count;
  f.files = count;
  return f;
}

// Seconds are summed over the iterations of a benchmark, while the peak keeps the largest single
// run. Each pair of benchmarks fills one Result, and main turns it into rates.
struct Result {
  double ours = 0, baseline = 0;
  int64_t peakKb = 0;
  int runs = 0;
};

Result g_small, g_large, g_extract, g_delayed;
double g_delayedOne = 0;          // our concurrency 1 over the delaying link
std::map<int, double> g_perFile;  // files -> seconds per file
// Built on first use, so a filtered run builds only what it measures.
std::unique_ptr<Fixture> g_smallFixtureSlot, g_largeFixtureSlot, g_delayedFixtureSlot;
std::map<int, std::unique_ptr<Fixture>> g_scaleFixtures;
std::unique_ptr<Server> g_extractServerSlot;
std::string g_extractDir, g_extractApk;

Fixture* SmallFixture() {
  if (!g_smallFixtureSlot) g_smallFixtureSlot = std::make_unique<Fixture>(Published("small", 2000, 2048));
  return g_smallFixtureSlot.get();
}
Fixture* LargeFixture() {
  if (!g_largeFixtureSlot) g_largeFixtureSlot = std::make_unique<Fixture>(Published("large", 1, 200LL * 1024 * 1024));
  return g_largeFixtureSlot.get();
}
Fixture* DelayedFixture() {
  if (!g_delayedFixtureSlot)
    g_delayedFixtureSlot = std::make_unique<Fixture>(Published("delayed", 200, 2048, {"/content/v2/*=delay:20"}));
  return g_delayedFixtureSlot.get();
}
Fixture* ScaleFixture(int files) {
  auto& slot = g_scaleFixtures[files];
  if (!slot) slot = std::make_unique<Fixture>(Published("scale" + std::to_string(files), files, 2048));
  return slot.get();
}
// The peak RSS of the same boot with nothing to download (the check file does
// not switch the content server on), measured once.
int64_t IdlePeakKb() {
  static int64_t peak = [] {
    std::string dir = g_root + "/idle";
    std::string apk = BuildApk(dir, {}, false);
    Server server(dir + "/served");
    return RunClientProcess(dir, apk, server.port()).peakKb;
  }();
  return peak;
}

Server* ExtractServer() {
  if (!g_extractServerSlot) {
    g_extractDir = g_root + "/extract";
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 2000; ++i)
      files.emplace_back("files/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin",
                         std::string(2048, static_cast<char>('a' + i % 26)));
    g_extractApk = BuildApk(g_extractDir, files, false);
    g_extractServerSlot = std::make_unique<Server>(g_extractDir + "/served");
  }
  return g_extractServerSlot.get();
}

void BM_RemoteUpdate2000Files(benchmark::State& state) {
  Fixture* g_smallFixture = SmallFixture();
  for (auto _ : state) {
    Stage s = RunClientProcess(g_smallFixture->dir, g_smallFixture->apk, g_smallFixture->server->port());
    g_small.ours += s.seconds;
    state.SetIterationTime(s.seconds);
  }
  state.SetItemsProcessed(state.iterations() * g_smallFixture->files);
}

void BM_Curl2000Files(benchmark::State& state) {
  Fixture* g_smallFixture = SmallFixture();
  for (auto _ : state) {
    double s = CurlFilesSeconds(*g_smallFixture);
    g_small.baseline += s;
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(state.iterations() * g_smallFixture->files);
}

void BM_RemoteUpdateOne200MBFile(benchmark::State& state) {
  Fixture* g_largeFixture = LargeFixture();
  for (auto _ : state) {
    Stage s = RunClientProcess(g_largeFixture->dir, g_largeFixture->apk, g_largeFixture->server->port());
    g_large.ours += s.seconds;
    g_large.peakKb = std::max(g_large.peakKb, s.peakKb - IdlePeakKb());
    state.SetIterationTime(s.seconds);
  }
  state.SetBytesProcessed(state.iterations() * g_largeFixture->bytes);
}

void BM_CurlOne200MBFile(benchmark::State& state) {
  Fixture* g_largeFixture = LargeFixture();
  for (auto _ : state) {
    double s = CurlTeeSeconds(*g_largeFixture);
    g_large.baseline += s;
    state.SetIterationTime(s);
  }
  state.SetBytesProcessed(state.iterations() * g_largeFixture->bytes);
}

void BM_RemoteUpdateDelayedLink(benchmark::State& state) {
  Fixture* f = DelayedFixture();
  const int concurrency = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Stage s = RunClientProcess(f->dir, f->apk, f->server->port(), concurrency);
    (concurrency == 1 ? g_delayedOne : g_delayed.ours) += s.seconds;
    state.SetIterationTime(s.seconds);
  }
  state.SetItemsProcessed(state.iterations() * f->files);
}

void BM_CurlParallel8DelayedLink(benchmark::State& state) {
  Fixture* f = DelayedFixture();
  for (auto _ : state) {
    double s = CurlFilesSeconds(*f, 8);
    g_delayed.baseline += s;
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(state.iterations() * f->files);
}

void BM_RemoteUpdateCostPerFile(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Fixture* f = ScaleFixture(files);
  for (auto _ : state) {
    Stage s = RunClientProcess(f->dir, f->apk, f->server->port());
    g_perFile[files] = s.seconds / files;
    state.SetIterationTime(s.seconds);
  }
  state.SetItemsProcessed(state.iterations() * files);
}

void BM_Extract2000FilesFromApk(benchmark::State& state) {
  Server* server = ExtractServer();
  for (auto _ : state) {
    Stage s = RunExtraction(g_extractDir, g_extractApk, server->port());
    g_extract.ours += s.seconds;
    state.SetIterationTime(s.seconds);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

void BM_UnzipSameEntries(benchmark::State& state) {
  // Called for its effect: it builds the apk and sets the paths used below, even when a filter
  // runs this benchmark alone.
  ExtractServer();
  for (auto _ : state) {
    std::string out = g_extractDir + "/unzipped";
    // The last output is removed before the clock starts, so each run writes into a new folder and
    // the removal isn't timed.
    stdfs::remove_all(out);
    auto start = Clock::now();
    // The quotes keep the shell from expanding the pattern, so unzip matches it against the entry
    // names and leaves out bin/.
    Sh("unzip -q -o '" + g_extractApk + "' 'assets/*' -d '" + out + "'");
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    g_extract.baseline += s;
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

}  // namespace

BENCHMARK(BM_RemoteUpdate2000Files)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl2000Files)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoteUpdateOne200MBFile)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlOne200MBFile)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoteUpdateDelayedLink)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlParallel8DelayedLink)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoteUpdateCostPerFile)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extract2000FilesFromApk)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnzipSameEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char base[] = "/tmp/updatebench-XXXXXX";
  if (!mkdtemp(base)) return 1;
  g_root = base;
  {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_small.ours > 0 && g_small.baseline > 0)
      std::printf(
          "Remote update of 2,000 x 2 KB: %.0f files/s, curl + md5sum -c %.0f files/s, ratio %.2f (goal >= 1.00)\n",
          3 * 2000 / g_small.ours, 3 * 2000 / g_small.baseline, g_small.baseline / g_small.ours);
    if (g_large.ours > 0 && g_large.baseline > 0)
      std::printf(
          "Remote update of one 200 MB file: %.0f MB/s, curl | tee | md5sum %.0f MB/s, ratio %.2f (goal >= 0.90); "
          "peak memory rise %.1f MB (goal < 24)\n",
          2 * 200 / g_large.ours, 2 * 200 / g_large.baseline, g_large.baseline / g_large.ours,
          static_cast<double>(g_large.peakKb) / 1024.0);
    if (g_delayed.ours > 0 && g_delayed.baseline > 0)
      std::printf(
          "200 files, 20 ms per request: DownloadConcurrency=8 vs curl --parallel-max 8 + md5sum -c: "
          "ratio %.2f (goal >= 1.00)\n",
          g_delayed.baseline / g_delayed.ours);
    if (g_delayed.ours > 0 && g_delayedOne > 0)
      std::printf("200 files, 20 ms per request: DownloadConcurrency=8 vs 1: ratio %.2f (goal >= 5.00)\n",
                  g_delayedOne / g_delayed.ours);
    for (const auto& [files, seconds] : g_perFile)
      std::printf("Remote update cost per file at %d files: %.1f us (goal: flat)\n", files, seconds * 1e6);
    if (g_extract.ours > 0 && g_extract.baseline > 0)
      std::printf("File-by-file extraction of 2,000 files: %.0f files/s, unzip %.0f files/s, ratio %.2f\n",
                  3 * 2000 / g_extract.ours, 3 * 2000 / g_extract.baseline, g_extract.baseline / g_extract.ours);
  }
  g_smallFixtureSlot.reset();
  g_largeFixtureSlot.reset();
  g_delayedFixtureSlot.reset();
  g_scaleFixtures.clear();
  g_extractServerSlot.reset();
  stdfs::remove_all(g_root);
  return 0;
}
