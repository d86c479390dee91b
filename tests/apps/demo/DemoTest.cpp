// The main job as a person runs it: the demo package boots against the dev
// servers, updates itself to content version 2, and its scripts talk to the
// game and mine servers.

#include "tests/support/Command.h"

#include <gtest/gtest.h>

namespace {

TEST(Demo, UpdatesToTheServersContentAndTalksToTheGameAndMineServers) {
  auto run = testing_support::RunCommand(std::string(TEST_SOURCE_DIR) + "/tools/demo.sh " + TEST_BINARY_DIR + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* line :
       {"CDN版本:2 本地版本:1", "[demo] Main: scripts of content version 2", "[demo] login answered 200 ok",
        "[demo] received: 50101; whoami tok-demo; 101 hello from the demo; 200 0; 200 1; 50106; "
        "7 dig at 12,7; 50103",
        "== demo finished with status 0"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  // Session cookie values and login tokens never reach the log.
  EXPECT_EQ(run.output.find("SESSION=tok-demo"), std::string::npos);
  EXPECT_EQ(run.output.find("stand-in-token"), std::string::npos);
}

}  // namespace
