// Frame-stepped runs against servers that take real time: game time waits
// for the requests in flight, so a frame budget means the same thing on a
// fast machine and a slow network, and two runs log the same lines on the
// same frames.

#include "engine/core/FileUtil.h"
#include "tests/game/update/UpdateWorld.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace update_testing;

namespace {

const std::string kClient = std::string(TEST_BINARY_DIR) + "/apps/client/client";

class ReproducibleRunTest : public ::testing::Test {
 protected:
  // A fresh device each run, against a server that holds the version
  // check's body for a second.
  testing_support::CommandResult Run(int n, const std::string& extra = "") {
    worlds[n] = std::make_unique<UpdateWorld>();
    UpdateWorld& world = *worlds[n];
    Tree tree = PackageTree();
    world.BuildPackage(tree, 1);
    world.WriteDefaultCheck();
    world.Publish(tree, 1);
    world.StartDevServer({"/417/check.now=stall:1"});
    return testing_support::RunCommand(kClient + " --package '" + world.device().package + "' --device '" +
                                       world.dir / "device" + "' --set CheckHost=" + world.host +
                                       " --set ContentUrl=http://" + world.host + "/content/ --fixed-dt 0.02" +
                                       " --frames 150 --log-json '" + world.dir / "log.jsonl" + "' " + extra + " 2>&1");
  }
  // The log's lines from the version check on, as "frame text" with frames
  // counted from the check's. (Before it the package's extraction runs on
  // its own thread in real time, which game time does not wait for yet.)
  std::string Lines(int n) {
    std::istringstream in(engine::fs::ReadFile(worlds[n]->dir / "log.jsonl").value_or(""));
    std::string line, out;
    int checkFrame = -1;
    while (std::getline(in, line)) {
      auto j = nlohmann::json::parse(line);
      std::string text = j["text"];
      if (text == "检查版本...") checkFrame = j["frame"].get<int>();
      if (checkFrame < 0) continue;
      size_t dir = text.find(worlds[n]->dir.path());
      if (dir != std::string::npos) text.replace(dir, worlds[n]->dir.path().size(), "DIR");
      out += std::to_string(j["frame"].get<int>() - checkFrame) + " " + text + "\n";
    }
    return out;
  }
  std::unique_ptr<UpdateWorld> worlds[2];
};

TEST_F(ReproducibleRunTest, ASlowCheckDoesNotEatTheFrameBudgetAndRunsRepeatFrameForFrame) {
  auto first = Run(0);
  auto second = Run(1);
  EXPECT_EQ(first.status, 0) << first.output;
  // The scripts started within the 150 frames, the stalled second
  // notwithstanding.
  EXPECT_NE(first.output.find("main64 v1"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("OnInitOK"), std::string::npos) << first.output;
  EXPECT_NE(Lines(0).find("main64 v1"), std::string::npos) << Lines(0);
  EXPECT_EQ(Lines(0), Lines(1));
}

TEST_F(ReproducibleRunTest, TheWaitEndsAtItsLimitWithAWarning) {
  auto r = Run(0, "--wait-limit 0.2");
  EXPECT_NE(r.output.find("[WARN] A request is still in flight after 0.2 s: game time goes on without it"),
            std::string::npos)
      << r.output;
}

}  // namespace
