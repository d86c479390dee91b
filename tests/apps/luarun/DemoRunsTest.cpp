// The script runner's demos as their READMEs run them: built by their own
// scripts, run on a fresh device without any server. The runner skips the
// version check and the update, so a clean run has nothing to complain about.

#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoRuns, EachDemoRunsCleanlyWithoutErrorLinesOrAnUpdate) {
  const std::string source = TEST_SOURCE_DIR;
  struct Case {
    const char* demo;
    bool built;         // laid out by demo/NAME/build.sh, else demo/NAME/package as it is
    const char* shows;  // a line of the demo's own
  } cases[] = {
      {"mine", false, "[MINE] "},
      {"panels", true, "[PANEL"},
      {"tilemap", true, "[WORLD] map loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.demo);
    testing_support::TempDir dir;
    std::string package = source + "/demo/" + c.demo + "/package";
    if (c.built) {
      package = dir / "package";
      auto build = testing_support::RunCommand(source + "/demo/" + c.demo + "/build.sh " + TEST_BINARY_DIR + " " +
                                               package + " 2>&1");
      ASSERT_EQ(build.status, 0) << build.output;
    }
    std::string err = dir / "stderr.txt";
    auto run =
        testing_support::RunCommand(std::string(TEST_BINARY_DIR) + "/apps/luarun/luarun --device " + (dir / "device") +
                                    " --platform ios --package " + package + " --fixed-dt 0.0333 --seconds 15 " +
                                    source + "/demo/" + c.demo + "/scripts 2>" + err);
    std::string errors = engine::fs::ReadFile(err).value_or("");
    EXPECT_EQ(run.status, 0) << run.output << errors;
    EXPECT_NE(run.output.find(c.shows), std::string::npos) << run.output;
    EXPECT_EQ(errors.find("[ERROR]"), std::string::npos) << errors;
    // Nothing of the update ran: no configuration read, no check request.
    EXPECT_EQ(run.output.find("Config.txt"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("check.now"), std::string::npos) << run.output;
  }
}

}  // namespace
