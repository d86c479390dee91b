// The client's exit statuses, as a CI smoke run reads them: a headless boot
// that ends at the loading view's error button, uncaught script errors, and
// the scripts' own quit code, each with what the logs say about it.

#include "engine/core/FileUtil.h"
#include "tests/game/update/UpdateWorld.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

using namespace update_testing;

namespace {

const std::string kClient = std::string(TEST_BINARY_DIR) + "/apps/client/client";

// The package's scripts as given, served unchanged (no update), so the boot
// reaches Main and Game.OnInitOK.
class ExitStatusTest : public ::testing::Test {
 protected:
  // On a fresh device each time: a device keeps the scripts it extracted.
  testing_support::CommandResult Run(const std::string& main, const std::string& extra = "") {
    fresh = std::make_unique<UpdateWorld>();
    UpdateWorld& world = *fresh;
    Tree tree = PackageTree();
    tree["Lua64/Main.lua"] = main;
    world.BuildPackage(tree, 1);
    world.WriteDefaultCheck();
    world.Publish(tree, 1);
    world.StartDevServer();
    return testing_support::RunCommand(kClient + " --package '" + world.device().package + "' --device '" +
                                       world.dir / "device" + "' --set CheckHost=" + world.host +
                                       " --set ContentUrl=http://" + world.host + "/content/ --fixed-dt 0.02" +
                                       " --frames 200 --log-json '" + world.dir / "log.jsonl" + "' " + extra + " 2>&1");
  }
  std::string JsonLog() { return engine::fs::ReadFile(world.dir / "log.jsonl").value_or(""); }
  UpdateWorld world;
  std::unique_ptr<UpdateWorld> fresh;
};

const char* kGame =
    "Game = {OnInitOK = function() print('OnInitOK') end, OnDestroy = function() end}\n"
    "Network = {Start = function() end, Unload = function() end}\n";

TEST_F(ExitStatusTest, UncaughtScriptErrorsFailTheRunUnlessTheScriptsQuitFirst) {
  struct Case {
    const char* name;
    std::string main;
    int status;
    const char* logged;  // a line of the output, "" for none to look for
  } cases[] = {
      {"clean run to the budget", std::string("function Main() print('main ran') end\n") + kGame, 0, "main ran"},
      {"the scripts' own code", std::string("function Main() Application.Quit(7) end\n") + kGame, 7, ""},
      {"error in Main", std::string("function Main() error('boom in main') end\n") + kGame, 4, "boom in main"},
      {"error in Game.OnInitOK",
       "function Main() end\nGame = {OnInitOK = function() error('boom in init') end, OnDestroy = function() end}\n"
       "Network = {Start = function() end, Unload = function() end}\n",
       4, "boom in init"},
      {"error in a routine",
       std::string("function Main() coroutine.start(function() coroutine.wait(0.2) error('boom later') end) end\n") +
           kGame,
       4, "boom later"},
      {"quit before the error",
       "function Main() Application.Quit(5) end\n"
       "Game = {OnInitOK = function() error('after the quit') end, OnDestroy = function() end}\n"
       "Network = {Start = function() end, Unload = function() end}\n",
       5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Run(c.main);
    EXPECT_EQ(r.status, c.status) << r.output;
    if (*c.logged) {
      EXPECT_NE(r.output.find(c.logged), std::string::npos) << r.output;
    }
  }
}

TEST_F(ExitStatusTest, AHeadlessBootAtTheErrorButtonExitsAtOnceWithThreeAndLogsWhyInBothLogs) {
  Tree tree = PackageTree();
  world.BuildPackage(tree, 1);
  // Nothing listens on the check host: the check fails with curl's reason.
  auto r = testing_support::RunCommand(kClient + " --package '" + world.device().package + "' --device '" +
                                       world.dir / "device" + "' --set CheckHost=127.0.0.1:9 --fixed-dt 0.02" +
                                       " --frames 5000 --log-json '" + world.dir / "log.jsonl" + "' 2>&1");
  EXPECT_EQ(r.status, 3) << r.output;
  const std::string reason = "服务器检查失败:Failed to connect to 127.0.0.1 port 9";
  EXPECT_NE(r.output.find("\n" + reason), std::string::npos) << r.output;  // untagged on the terminal
  EXPECT_NE(r.output.find("[ERROR] The boot ended at the error button: " + reason), std::string::npos) << r.output;
  std::string json = JsonLog();
  EXPECT_NE(json.find("\"level\":\"info\",\"frame\":"), std::string::npos);
  EXPECT_NE(json.find("\"text\":\"" + reason), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\":\"The boot ended at the error button: " + reason), std::string::npos) << json;
  // It quit at once: the teardown ran long before the frame budget.
  auto frame = json.rfind("\"frame\":");
  ASSERT_NE(frame, std::string::npos);
  EXPECT_LT(std::atoi(json.c_str() + frame + 8), 100);
}

TEST_F(ExitStatusTest, TheHostsOwnFailureLinesReachTheJsonLogToo) {
  Tree tree = PackageTree();
  world.BuildPackage(tree, 1);
  std::string missing = world.dir / "missing.apk";
  auto r = testing_support::RunCommand(kClient + " --package '" + missing + "' --device '" + world.dir / "device" +
                                       "' --log-json '" + world.dir / "log.jsonl" + "' 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "client: cannot read the package " + missing + "\n");
  EXPECT_NE(JsonLog().find("\"text\":\"client: cannot read the package " + missing + "\""), std::string::npos);
}

}  // namespace
