// The managers' teardown with the real scripts: the game manager's hooks run
// while the script VM still lives, on quit and on restart alike.

#include "tests/game/update/UpdateWorld.h"

#include "game/framework/Restart.h"

#include <algorithm>

using namespace update_testing;

namespace {

// The teardown lines of the log, in order.
std::vector<std::string> TeardownLines(const engine::CaptureSink& log) {
  std::vector<std::string> out;
  for (const std::string& text : log.Texts())
    if (text == "Network.Unload" || text == "OnDestroy" || text == "~GameManager was destroyed") out.push_back(text);
  return out;
}

const std::vector<std::string> kTeardown = {"Network.Unload", "OnDestroy", "~GameManager was destroyed"};

class TeardownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.BuildPackage(PackageTree(), 1);
    world.Publish(PackageTree(), 1);
    world.WriteDefaultCheck();
    world.StartStaticServer();
    world.Boot();
    ASSERT_TRUE(world.RunToEnd());
    ASSERT_TRUE(world.Started());
  }
  UpdateWorld world;
};

TEST_F(TeardownTest, QuittingRunsTheScriptHooksBeforeTheVmCloses) {
  (*world.engine)->Shutdown();
  EXPECT_EQ(TeardownLines(world.engine->log()), kTeardown);
}

TEST_F(TeardownTest, ARestartRunsTheScriptHooksOfTheOldRunThenStartsAgain) {
  LuaFramework::RestartApplication();
  world.engine->Step(2);
  EXPECT_EQ(TeardownLines(world.engine->log()), kTeardown);
  world.engine->log().Clear();
  ASSERT_TRUE(world.RunToEnd());
  EXPECT_TRUE(world.Started());
  (*world.engine)->Shutdown();
  EXPECT_EQ(TeardownLines(world.engine->log()), kTeardown);
}

}  // namespace
