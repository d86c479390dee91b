// The client executable, driven as outside tests drive it.

#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"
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

using Result = testing_support::CommandResult;

// Standard error is folded into the output because the tests look for messages without caring
// which stream carried them. The shell splits args at spaces, which lets one string hold several
// options.
Result RunClient(const std::string& args) { return testing_support::RunCommand(kClient + " " + args + " 2>&1"); }

// Text without a newline comes back whole: find gives npos, which substr takes as "to the end".
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Packs the demo folder into an apk inside dir, so the package goes away with the test's folder. A
// failed build is recorded but the path is still returned, and the calling test runs on.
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
      // Unknown whatever follows it, last on the line included.
      {"--package a.apk --device /tmp/x --bogus", "client: unknown option --bogus"},
      {"--bogus --package a.apk --device /tmp/x", "client: unknown option --bogus"},
      {"--package a.apk --device /tmp/x --screen 100", "client: --screen must be WIDTHxHEIGHT, not '100'"},
      // Neither budget nor step can be NaN or infinite: the run would never end.
      {"--package a.apk --device /tmp/x --seconds nan", "client: --seconds: not a duration: 'nan'"},
      {"--package a.apk --device /tmp/x --seconds inf", "client: --seconds: not a duration: 'inf'"},
      {"--package a.apk --device /tmp/x --fixed-dt nan", "client: --fixed-dt: not a positive duration: 'nan'"},
      {"--package a.apk --device /tmp/x --fixed-dt -inf", "client: --fixed-dt: not a positive duration: '-inf'"},
      {"--package a.apk --device /tmp/x --dpi nan", "client: --dpi: not a positive number: 'nan'"},
      {"--package a.apk --device", "client: missing value for --device"},
  };
  // None of the named packages exist, so status 2 also shows that the arguments are judged before
  // the package is opened. The newline in front of "usage:" makes the usage text start a line of
  // its own, after the message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = RunClient(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(FirstLine(r.output), c.message);
    EXPECT_NE(r.output.find("\nusage: client --package PATH --device DIR "), std::string::npos) << r.output;
  }
}

TEST(ClientTest, HelpPrintsTheUsageWithThePackageRequiredAndExitsWithStatusZero) {
  for (const char* flag : {"--help", "-h", "--package a.apk --help"}) {
    SCOPED_TRACE(flag);
    Result r = RunClient(flag);
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 matches only at the very start, so this is a prefix test. The third
    // flag set has no --device and must still count as a request for help, not as an error.
    EXPECT_EQ(FirstLine(r.output).rfind("usage: client --package PATH --device DIR [--platform android|ios]", 0), 0u)
        << r.output;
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
  // Ten frames of 0.02 s are 0.2 s of game time.
  Result r = RunClient("--package " + apk + " --device " + (dir / "dev") + " --fixed-dt 0.02 --frames 10 --log-json " +
                       (dir / "log.jsonl"));
  // No check server answers: headless, the boot ends at the error button.
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("[INFO] [STARTUP_UI] StartUpCommand.Execute end"), std::string::npos) << r.output;
  auto log = engine::fs::ReadFile(dir / "log.jsonl");
  ASSERT_TRUE(log);
  // The JSON log holds one object per line, so the first line is cut off and parsed alone. It must
  // be the start of the boot, with nothing logged ahead of it.
  auto first = nlohmann::json::parse(log->substr(0, log->find('\n')));
  EXPECT_EQ(first["text"], "[STARTUP_UI] StartUpCommand.Execute begin scene:Boot");
  EXPECT_EQ(first["level"], "info");
}

TEST(ClientTest, AFirstSceneWithoutABootstrapFailsTheBootWithOneErrorNamingIt) {
  TempDir dir;
  // The package here is a plain folder instead of an apk. Its only scene holds one object without
  // components, so the boot finds nothing to start from.
  dir.Write("pkg/bin/scenes.json", R"({"scenes": ["Lonely"]})");
  dir.Write("pkg/bin/scenes/Lonely.json", R"({"name": "Lonely", "objects": [{"name": "Canvas"}]})");
  Result r = RunClient("--platform ios --package " + (dir / "pkg") + " --device " + (dir / "dev") + " --frames 3");
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string why =
      "client: the first scene 'Lonely' has no bootstrap object: no object carries a GlobalGenerator or Main "
      "component, so nothing starts\n";
  size_t at = r.output.find(why);
  EXPECT_NE(at, std::string::npos) << r.output;
  // The one error of the run: nothing else complains, nothing runs after it.
  EXPECT_EQ(r.output.find("[ERROR]"), std::string::npos) << r.output;
  // The absence of startup lines shows that the failure came before the startup sequence, not in
  // the middle of it.
  EXPECT_EQ(r.output.find("[STARTUP_UI]"), std::string::npos) << r.output;
}

TEST(ClientTest, SigtermEndsARealTimeRunCleanly) {
  TempDir dir;
  std::string apk = BuildDemoApk(dir);
  // Fork and exec are used instead of RunClient because the test needs the client's pid to signal
  // it while it is still running. The pipe carries the output back.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::string device = dir / "dev";
    execl(kClient.c_str(), "client", "--package", apk.c_str(), "--device", device.c_str(), "--seconds", "60",
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child at once, without running the exit handlers
    // or flushing the stdio buffers it copied from the test process.
    _exit(127);
  }
  // The parent's copy of the write end has to go: while it stays open, the read loop below would
  // never see end of file and the test would hang.
  close(out[1]);
  FILE* in = fdopen(out[0], "r");
  ASSERT_NE(in, nullptr);
  // The client logs nothing before its stop handler is in place: once a line is
  // out, SIGTERM must end the run cleanly.
  char line[4096];
  bool logged = std::fgets(line, sizeof line, in) != nullptr;
  // fgets blocks until a line or end of file. With no line there is no proof that the stop handler
  // is installed, so the child is killed outright and the waits below still end.
  kill(pid, logged ? SIGTERM : SIGKILL);
  // The pipe is drained before waitpid, since a client blocked on a full pipe could not exit. The
  // first line is overwritten here, so rest holds only what came after it.
  std::string rest;
  while (size_t n = std::fread(line, 1, sizeof line, in)) rest.append(line, n);
  std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  // Checked only now, so that a failure returns after the child has been reaped and the stream
  // closed.
  ASSERT_TRUE(logged);
  // A client killed by SIGTERM's default action would fail here, because it would have ended by
  // signal and not by exiting.
  ASSERT_TRUE(WIFEXITED(status)) << rest;
  EXPECT_EQ(WEXITSTATUS(status), 0) << rest;
}

}  // namespace
