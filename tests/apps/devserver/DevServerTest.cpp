// The dev server as tests and the demo run it: folders, faults, clean stop.

#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using testing_support::LocalServer;
using testing_support::TempDir;

namespace {

// Starts the devserver program on a small folder tree and checks what clients get from it, with
// and without faults. The fixture writes the files first, Args turns them into a command line,
// LocalServer runs it, and Get asks for a path through curl and splits the answer into status and
// body. The signal and usage tests start the program through the shell instead, because they need
// its exit status and printed text.
struct Fetch {
  std::string code;
  std::string body;
};

// curl's view: "<status> <bytes>" or "000" for no answer, and the body.
Fetch Get(const LocalServer& server, const std::string& path, const std::string& extra = "") {
  // The caller's extra options come after -m 5, so a later -m 1 replaces the time limit. The
  // quotes around the URL keep the shell from reading ? or & in it.
  std::string out =
      testing_support::RunCommand("curl -s -m 5 " + extra + " -w '\\n%{http_code}' '" + server.Url(path) + "'").output;
  // The status follows the last newline, which curl's format adds itself. A body ending in its own
  // newline therefore keeps it: "x\n" arrives as "x\n\n200" and splits into "x\n" and "200".
  size_t nl = out.rfind('\n');
  return {out.substr(nl + 1), out.substr(0, nl)};
}

// The check folder lies inside the content folder, and a test's own options go last.
std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> extra) {
  std::vector<std::string> argv = {std::string(TEST_BINARY_DIR) + "/apps/devserver/devserver", "--check",
                                   dir / "served/417", "--content", dir / "served"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

class DevServerTest : public ::testing::Test {
 protected:
  DevServerTest() {
    dir.Write("served/417/check.now", "[Official]\ndefault,1,0,c,d,x\n");
    dir.Write("served/Android_files.txt", "1|2|Android");
    dir.Write("served/v2/a.lua@abc", std::string(2000, 'a'));
    // Placed beside the served folder, one step above the content root, so the ../ requests point
    // at a file that really exists.
    dir.Write("outside.txt", "secret");
  }
  TempDir dir;
};

TEST_F(DevServerTest, TheCheckAndContentFoldersAreServedAndNothingOutsideThem) {
  LocalServer server(Args(dir, {}));
  ASSERT_TRUE(server.ok());
  EXPECT_EQ(Get(server, "/417/check.now?v=12").body, "[Official]\ndefault,1,0,c,d,x\n");
  EXPECT_EQ(Get(server, "/Android_files.txt?v=3").body, "1|2|Android");
  EXPECT_EQ(Get(server, "/v2/a.lua@abc").body, std::string(2000, 'a'));
  EXPECT_EQ(Get(server, "/missing").code, "404");
  // Without --path-as-is curl would fold the /../ away before sending, and the server would never
  // see it.
  EXPECT_EQ(Get(server, "/../outside.txt", "--path-as-is").code, "404");
  EXPECT_EQ(Get(server, "/%2e%2e/outside.txt").code, "404");
  // A folder that exists but is not a file gets the same 404 as a missing name.
  EXPECT_EQ(Get(server, "/v2").code, "404");
}

TEST_F(DevServerTest, FaultsMakeTheirPathsFail) {
  // A rule reads path=fault, with an optional :argument and #count. Here the 2000-byte file is cut
  // to 10 bytes for one request, and the next request gets all of it.
  LocalServer server(Args(dir, {"--fault", "/417/*=status:503", "--fault", "/v2/a.lua@abc=truncate:10#1", "--fault",
                                "/Android_files.txt=drop"}));
  ASSERT_TRUE(server.ok());
  EXPECT_EQ(Get(server, "/417/check.now").code, "503");
  Fetch cut = Get(server, "/v2/a.lua@abc");
  EXPECT_EQ(cut.body, std::string(10, 'a'));
  EXPECT_EQ(Get(server, "/v2/a.lua@abc").body, std::string(2000, 'a'));  // the rule was for one request
  EXPECT_EQ(Get(server, "/Android_files.txt").code, "000");
}

TEST_F(DevServerTest, CorruptedAndStalledBodies) {
  LocalServer server(Args(dir, {"--fault", "/v2/a.lua@abc=corrupt", "--fault", "/Android_files.txt=stall:3"}));
  ASSERT_TRUE(server.ok());
  Fetch bad = Get(server, "/v2/a.lua@abc");
  // The length is unchanged by the corruption, so only comparing the content can reveal it.
  ASSERT_EQ(bad.body.size(), 2000u);
  EXPECT_NE(bad.body, std::string(2000, 'a'));
  // The stall of 3 seconds outlasts curl's limit of 1, so curl gives up with the status already
  // received.
  EXPECT_EQ(Get(server, "/Android_files.txt", "-m 1").code, "200");  // headers came, the body did not
}

TEST_F(DevServerTest, ASignalStopsItCleanlyWhileAResponseIsStalled) {
  // A shell without job control starts background programs with SIGINT ignored, so the INT round
  // also needs the server to set its own handling of that signal.
  for (const char* signal : {"TERM", "INT"}) {
    SCOPED_TRACE(signal);
    // The script polls up to 50 times, 0.1 s apart, for the printed port, then starts a request
    // and gives it 0.3 s to reach the stall before the signal goes out. The exit status is echoed
    // before the server's output, which is why the text must begin with "0\n".
    std::string script = "out=$(mktemp); " + std::string(TEST_BINARY_DIR) + "/apps/devserver/devserver --content '" +
                         dir / "served" +
                         "' --fault /Android_files.txt=stall:30 >$out & pid=$!; "
                         "for i in $(seq 50); do grep -q port $out && break; sleep 0.1; done; "
                         "port=$(sed -n 's/.*port //p' $out); "
                         "curl -s -m 20 -o /dev/null http://127.0.0.1:$port/Android_files.txt & sleep 0.3; "
                         "kill -" +
                         signal + " $pid; wait $pid; echo $?; cat $out; rm -f $out";
    std::string file = dir.Write("stop.sh", script);
    std::string out = testing_support::RunCommand("bash " + file).output;
    EXPECT_EQ(out.substr(0, 2), "0\n") << out;
    EXPECT_NE(out.find("devserver stopped"), std::string::npos) << out;
  }
}

TEST_F(DevServerTest, FaultPathsMayLeaveOutTheLeadingSlash) {
  LocalServer server(Args(dir, {"--fault", "417/*=status:503", "--fault", "v2/a.lua@abc=truncate:10"}));
  ASSERT_TRUE(server.ok());
  EXPECT_EQ(Get(server, "/417/check.now").code, "503");
  EXPECT_EQ(Get(server, "/v2/a.lua@abc").body, std::string(10, 'a'));
}

TEST_F(DevServerTest, TheAccessLogHasALinePerRequest) {
  {
    // The inner block ends this server's life before the log is read.
    LocalServer server(Args(dir, {"--fault", "/Android_files.txt=drop", "--access-log", dir / "access.log"}));
    ASSERT_TRUE(server.ok());
    Get(server, "/417/check.now?v=12");
    Get(server, "/missing");
    Get(server, "/Android_files.txt");
  }
  std::string log = engine::fs::ReadFile(dir / "access.log").value_or("");
  std::vector<std::string> lines;
  // Only text closed by a newline counts as a line, so a half-written last entry would make the
  // count fall short of 3.
  for (size_t at = 0, nl; (nl = log.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(log.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 3u) << log;
  // The query stays in the logged path, and a dropped request shows the fault's name in place of a
  // status. The 29 bytes are the check file: 11 for its first line and 18 for the second, newlines
  // included.
  const char* starts[] = {"GET /417/check.now?v=12 200 29 ", "GET /missing 404 10 ", "GET /Android_files.txt drop 0 "};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(lines[i].starts_with(starts[i])) << lines[i];
    EXPECT_TRUE(lines[i].ends_with("ms")) << lines[i];
  }
}

TEST_F(DevServerTest, UsageHelpAndBadOptions) {
  std::string devserver = std::string(TEST_BINARY_DIR) + "/apps/devserver/devserver";
  auto help = testing_support::RunCommand(devserver + " --help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--port", "--check", "--content", "--fault", "--game", "--mine", "--access-log"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  const std::pair<const char*, const char*> bad[] = {
      {" --fault nonsense", "bad fault 'nonsense'"},
      {" --bogus", "devserver: unknown option --bogus"},
      {" --port", "devserver: missing value for --port"},
  };
  for (const auto& [args, line] : bad) {
    SCOPED_TRACE(args);
    // Errors are merged into the captured output, since the expected message is looked for there.
    auto run = testing_support::RunCommand(devserver + args + " 2>&1");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

}  // namespace
