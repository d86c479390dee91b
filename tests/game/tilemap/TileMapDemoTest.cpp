// The world map demo as a person runs it: its package laid out by its build
// script, its scripts run by luarun.

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Lays the demo out as a package in a temporary directory, plays its scripts from there with a
// fixed time step, and searches the captured output for known log lines. Each stage needs the one
// before it, so a failed build ends the test early.
TEST(TileMapDemo, WalksTheExplorerToTheWallThroughRevealedFog) {
  testing_support::TempDir dir;
  const std::string source = TEST_SOURCE_DIR;
  auto build = testing_support::RunCommand(source + "/demo/tilemap/build.sh " + TEST_BINARY_DIR + " " +
                                           (dir / "package") + " 2>&1");
  ASSERT_EQ(build.status, 0) << build.output;
  auto run = testing_support::RunCommand(std::string(TEST_BINARY_DIR) + "/apps/luarun/luarun --device " +
                                         (dir / "device") + " --platform ios --package " + (dir / "package") +
                                         " --fixed-dt 0.0333 --seconds 15 " + source + "/demo/tilemap/scripts 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  // The number after # is row * 40 + column on the 40-wide map: cell (12, 12) gives 12 * 40 + 12 =
  // 492.
  for (const char* line :
       {"[WORLD] map loaded: 40 x 25 cells, fogged", "[WORLD] cell (12, 12) #492: grass, fog 0",
        "[WORLD] cell (17, 12) #497: grass, fog 254", "[WORLD] explorer at (19, 12), can not move east",
        "[WORLD] cell (20, 12) #500: grass under a wall, fog 0"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

}  // namespace
