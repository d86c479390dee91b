// Boot: the client executable on a minimal package (one scene, one camera) to
// its first frame, the whole process timed from fork to exit, with its peak
// resident memory as wait4 reports it. Every run boots a fresh device. Prints
// min/median/max of both against the goals, and the shared libraries the
// client loads at start. An argument names another client executable to time.

#include "engine/core/FileUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stdfs = std::filesystem;

namespace {

std::string g_client = std::string(BENCH_BINARY_DIR) + "/apps/client/client";
constexpr int kRuns = 30;
constexpr double kGoalMs = 12;
constexpr double kGoalMb = 25;

struct Run {
  double ms = 0;
  double mb = 0;
  bool ok = false;
};

// Runs the client with stdout and stderr sent to out (a path), environment
// additions in env ("NAME=VALUE").
Run Boot(const std::vector<std::string>& args, const std::string& out, const char* env = nullptr) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
    }
    if (env) putenv(const_cast<char*>(env));
    std::vector<char*> argv{const_cast<char*>("client")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(g_client.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) std::abort();
  Run r;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

std::string MakePackage(const std::string& root) {
  std::string src = root + "/package";
  engine::fs::CreateDirectories(src + "/bin/scenes");
  engine::fs::WriteFile(src + "/bin/scenes.json", R"({"scenes": ["Boot"]})");
  engine::fs::WriteFile(src + "/bin/scenes/Boot.json", R"({"name": "Boot", "objects": [{"name": "Camera",
    "transform": {"type": "Transform"}, "components": [{"type": "Camera", "orthographic": true, "clearFlags": 2}]}]})");
  std::string apk = root + "/boot.apk";
  std::string cmd = std::string(BENCH_SOURCE_DIR) + "/tools/build-apk.sh '" + src + "' '" + apk + "'";
  if (std::system(cmd.c_str()) != 0) std::abort();
  return apk;
}

void Print(const char* what, std::vector<double> v, const char* unit, double goal) {
  std::sort(v.begin(), v.end());
  double median = v[v.size() / 2];
  std::printf("Boot to the first frame, %s: min %.1f median %.1f max %.1f %s (goal < %.0f %s)\n", what, v.front(),
              median, v.back(), unit, goal, unit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_client = argv[1];
  char tmpl[] = "/tmp/bootbench-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  std::string root = tmpl;
  std::string apk = MakePackage(root);
  std::string log = root + "/client.log";

  // The libraries the loader maps before main (what ldd lists).
  Boot({}, log, "LD_TRACE_LOADED_OBJECTS=1");
  auto listing = engine::fs::ReadFile(log);
  long libraries = listing ? std::count(listing->begin(), listing->end(), '\n') : 0;

  std::vector<double> ms, mb;
  for (int i = -2; i < kRuns; ++i) {  // two warm-up runs fill the page cache
    std::string device = root + "/device" + std::to_string(i + 2);
    Run r = Boot({"--package", apk, "--device", device, "--fixed-dt", "0.02", "--frames", "1"}, log);
    if (!r.ok) {
      auto text = engine::fs::ReadFile(log);
      std::fprintf(stderr, "the client failed:\n%s\n", text ? text->c_str() : "");
      return 1;
    }
    std::error_code ec;
    stdfs::remove_all(device, ec);
    if (i < 0) continue;
    ms.push_back(r.ms);
    mb.push_back(r.mb);
  }
  std::printf("client: %ld shared libraries at start, %d runs\n", libraries, kRuns);
  Print("wall time", ms, "ms", kGoalMs);
  Print("peak RSS", mb, "MB", kGoalMb);
  std::error_code ec;
  stdfs::remove_all(root, ec);
  return 0;
}
