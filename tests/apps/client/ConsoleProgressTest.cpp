// The client's console view of the loading screen: status lines into a pipe,
// and on a terminal the live bar besides.

#include "tests/game/update/UpdateWorld.h"
#include "tests/support/Command.h"

#include <cstdio>

using namespace update_testing;

namespace {

std::string Shell(const std::string& cmd) { return testing_support::RunCommand(cmd).output; }

class ConsoleProgressTest : public ::testing::Test {
 protected:
  ConsoleProgressTest() {
    world.BuildPackage(PackageTree(), 1);
    world.WriteDefaultCheck();
    Tree tree = PackageTree();
    tree["ui.assetbundle"] = std::string(300000, 'u');
    world.Publish(tree, 2);
    // A pause before each file's body keeps the bar on screen long enough.
    world.StartDevServer({"/content/v2/*=stall:1"});
  }
  std::string Client() {
    return std::string(TEST_BINARY_DIR) + "/apps/client/client --package '" + world.device().package + "' --device '" +
           world.dir / "device" + "' --set CheckHost=" + world.host + " --set ContentUrl=http://" + world.host +
           "/content/ --seconds 3";
  }
  UpdateWorld world;
};

TEST_F(ConsoleProgressTest, IntoAPipeOnlyTheStatusLinesAreWritten) {
  std::string out = Shell(Client() + " 2>/dev/null | grep -v '^\\[INFO\\]\\|^\\[WARN\\]'");
  EXPECT_EQ(out, "游戏资源加速中(不消耗流量)...\n检查版本...\n本次更新大小(292.97KB), 请稍后...\n");
}

TEST_F(ConsoleProgressTest, OnATerminalABarFollowsTheStatus) {
  std::string out = Shell("script -qec \"" + Client() + "\" /dev/null 2>/dev/null");
  EXPECT_NE(out.find("\r\033[K["), std::string::npos);
  EXPECT_NE(out.find(" / 293.0 KB  "), std::string::npos) << out;
  EXPECT_NE(out.find("本次更新大小(292.97KB), 请稍后..."), std::string::npos);
}

}  // namespace
