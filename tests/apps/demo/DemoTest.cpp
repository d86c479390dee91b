// The main job as a person runs it: the demo package boots against the dev
// servers, updates itself to content version 2, and its scripts talk to the
// game and mine servers.

#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

TEST(Demo, UpdatesToTheServersContentAndTalksToTheGameAndMineServers) {
  // A log left by an earlier run: this run's log starts afresh.
  const std::string log = std::string(TEST_BINARY_DIR) + "/demo/log.jsonl";
  std::filesystem::create_directories(std::string(TEST_BINARY_DIR) + "/demo");
  ASSERT_TRUE(engine::fs::WriteFile(log, "{\"run\":\"an earlier run\",\"text\":\"stale\"}\n"));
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

  auto text = engine::fs::ReadFile(log);
  ASSERT_TRUE(text);
  std::string runId;
  size_t lines = 0;
  for (size_t start = 0, end; (end = text->find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    auto entry = nlohmann::json::parse(text->substr(start, end - start));
    if (runId.empty()) runId = entry.value("run", "");
    EXPECT_EQ(entry.value("run", ""), runId) << text->substr(start, end - start);
    EXPECT_TRUE(entry.contains("time"));
  }
  EXPECT_GT(lines, 1u);
  EXPECT_EQ(text->find("stale"), std::string::npos);
}

}  // namespace
