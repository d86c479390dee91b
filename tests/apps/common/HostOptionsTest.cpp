/*
 * Checks how a host command line turns into options: paths made absolute, repeated taps collected,
 * defaults filled in and malformed values refused with an exact message. Parse builds an argv and
 * hands it to the real parser, so no client process is started. The fixture moves the whole
 * process into a temporary folder for each test, which gives relative paths a known base. The path
 * test then passes the parsed result on to engine::Device to check the URLs and folders built from
 * it.
 */
#include "apps/common/HostOptions.h"

#include "engine/core/Device.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

// The program name goes in first because inserting moves the strings, and the pointers gathered
// afterwards must stay valid through the call.
std::optional<apphost::HostOptions> Parse(std::vector<std::string> args, std::string* error) {
  args.insert(args.begin(), "client");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return apphost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), true, error);
}

// Runs the test from inside a temporary folder, as a user starting the client
// next to the package would.
class HostOptionsTest : public ::testing::Test {
 protected:
  // The old folder is saved before the body changes to the new one. The destructor's body runs
  // before dir is destroyed, so the process has already left the temporary folder by the time it
  // goes away.
  HostOptionsTest() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
  ~HostOptionsTest() override { std::filesystem::current_path(previous_); }
  TempDir dir;

 private:
  std::filesystem::path previous_;
};

TEST_F(HostOptionsTest, RelativePackageAndDeviceBecomeAbsoluteRootsAndWellFormedUrls) {
  // Read back from the system instead of taken from dir.path(), since the two can differ in
  // spelling when a symbolic link is on the way.
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    const char* package;
    const char* device;
    std::string wantPackage, wantRoot;
  } cases[] = {
      {"demo.apk", "dev", cwd + "/demo.apk", cwd + "/dev"},
      {"./pkg/../demo.apk", "dev/", cwd + "/demo.apk", cwd + "/dev"},
      {"/abs/demo.apk", "/abs/dev", "/abs/demo.apk", "/abs/dev"},
  };
  // The second case shows that the path is tidied by its text: "./pkg/../demo.apk" becomes cwd +
  // "/demo.apk" although no pkg folder exists, and "dev/" loses its slash.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    std::string error;
    auto o = Parse({"--package", c.package, "--device", c.device}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->device.package, c.wantPackage);
    EXPECT_EQ(o->device.root, c.wantRoot);
    engine::Device device(o->device);
    EXPECT_EQ(device.packageContentPath(), "jar:file://" + c.wantPackage + "!/assets");
    EXPECT_EQ(device.persistentDataPath(), c.wantRoot + "/Android/data/com.game417.client/files");
  }
}

TEST_F(HostOptionsTest, InputFlagsParseTapsFilesAndTheWindowAndRefuseMalformedOnes) {
  std::string error;
  auto o = Parse({"--package", "p.apk", "--device", "d", "--window", "--tap", "10,20.5@3", "--tap", "0,0@1", "--input",
                  "steps.jsonl", "--record-input", "rec.jsonl", "--wait-limit", "2.5"},
                 &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->window);
  ASSERT_EQ(o->taps.size(), 2u);
  EXPECT_EQ(o->taps[0].type, engine::InputAction::Type::Tap);
  EXPECT_EQ(o->taps[0].x, 10);
  // 20.5 has an exact float value, so plain equality works.
  EXPECT_EQ(o->taps[0].y, 20.5f);
  EXPECT_EQ(o->taps[0].frame, 3);
  EXPECT_EQ(o->inputFile, "steps.jsonl");
  EXPECT_EQ(o->recordInput, "rec.jsonl");
  EXPECT_EQ(o->waitLimit, 2.5);
  o = Parse({"--package", "p.apk", "--device", "d"}, &error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->window);
  EXPECT_EQ(o->waitLimit, 30);

  // Each case is added to an otherwise valid command line, so its own option is the only thing to
  // refuse. "1@2,3" has both separators but in the wrong order, and "10,20@0" fails only because
  // frames count from 1.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--tap", "10,20"}, "--tap must be X,Y@FRAME (frames from 1), not '10,20'"},
      {{"--tap", "10@3"}, "--tap must be X,Y@FRAME (frames from 1), not '10@3'"},
      {{"--tap", "10,20@0"}, "--tap must be X,Y@FRAME (frames from 1), not '10,20@0'"},
      {{"--tap", "a,20@2"}, "--tap must be X,Y@FRAME (frames from 1), not 'a,20@2'"},
      {{"--tap", "1@2,3"}, "--tap must be X,Y@FRAME (frames from 1), not '1@2,3'"},
      {{"--input", ""}, "--input needs a file name"},
      {{"--record-input", "r.jsonl"}, "--record-input records a window: it needs --window"},
      {{"--wait-limit", "-1"}, "--wait-limit: not a duration: '-1'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--package", "p.apk", "--device", "d"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front());
    EXPECT_FALSE(Parse(args, &error));
    // error keeps its text from one case to the next, so every refusal has to replace it with its
    // own message.
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
