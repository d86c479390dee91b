// The client executable, driven as outside tests drive it.

#include "engine/core/FileUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using testing_support::TempDir;

namespace {

const std::string kClient = std::string(TEST_BINARY_DIR) + "/apps/client/client";

struct Result {
  int status;
  std::string output;
};

Result RunClient(const std::string& args) {
  std::string cmd = kClient + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string BuildDemoApk(const TempDir& dir) {
  std::string apk = dir / "demo.apk";
  std::string cmd = std::string(TEST_SOURCE_DIR) + "/tools/build-apk.sh " + TEST_SOURCE_DIR + "/demo/package " + apk;
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return apk;
}

TEST(ClientTest, BadArgumentsExitWithStatusTwoAndOneClearMessage) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--device /tmp/x", "client: --package PATH is required"},
      {"--package a.apk --device /tmp/x --platform windows",
       "client: --platform must be android or ios, not 'windows'"},
      {"--package a.apk --device /tmp/x --frames 3 --seconds 1", "client: --frames and --seconds exclude each other"},
      {"--package a.apk --device /tmp/x --bogus 1", "client: unknown option --bogus"},
      {"--package a.apk --device /tmp/x --screen 100", "client: --screen must be WIDTHxHEIGHT, not '100'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = RunClient(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')), c.message);
  }
}

TEST(ClientTest, AnUnreadablePackageExitsWithStatusOne) {
  TempDir dir;
  dir.Write("broken.apk", "not a zip");
  Result r = RunClient("--package " + (dir / "broken.apk") + " --device " + (dir / "dev") + " --frames 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("client: cannot read the package"), std::string::npos);
}

TEST(ClientTest, TheDemoPackageBootsItsFirstSceneAndRunsTheStartupSequence) {
  TempDir dir;
  std::string apk = BuildDemoApk(dir);
  Result r = RunClient("--package " + apk + " --device " + (dir / "dev") + " --fixed-dt 0.02 --frames 10 --log-json " +
                       (dir / "log.jsonl"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[INFO] [STARTUP_UI] StartUpCommand.Execute end"), std::string::npos) << r.output;
  auto log = engine::fs::ReadFile(dir / "log.jsonl");
  ASSERT_TRUE(log);
  auto first = nlohmann::json::parse(log->substr(0, log->find('\n')));
  EXPECT_EQ(first["text"], "[STARTUP_UI] StartUpCommand.Execute begin scene:Boot");
  EXPECT_EQ(first["level"], "info");
}

TEST(ClientTest, SigtermEndsARealTimeRunCleanly) {
  TempDir dir;
  std::string apk = BuildDemoApk(dir);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string device = dir / "dev";
    execl(kClient.c_str(), "client", "--package", apk.c_str(), "--device", device.c_str(), "--seconds", "60",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(500 * 1000);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
