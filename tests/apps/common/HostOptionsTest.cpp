/*
 * Parses command lines with relative and absolute package and device paths, then builds a Device
 * from the result and checks the URLs and folders it derives. The fixture moves the whole process
 * into a temporary folder for each test. Expected paths are therefore built from the working
 * directory, and parsing has to happen while that folder is current.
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

std::optional<apphost::HostOptions> Parse(std::vector<std::string> args, std::string* error) {
  args.insert(args.begin(), "client");
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must stay unchanged from here until
  // parsing returns.
  for (auto& a : args) argv.push_back(a.data());
  return apphost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), true, error);
}

// Runs the test from inside a temporary folder, as a user starting the client
// next to the package would.
class HostOptionsTest : public ::testing::Test {
 protected:
  HostOptionsTest() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
  // The destructor body runs before the members are destroyed, so the process has left the folder
  // by the time dir goes away.
  ~HostOptionsTest() override { std::filesystem::current_path(previous_); }
  TempDir dir;

 private:
  std::filesystem::path previous_;
};

TEST_F(HostOptionsTest, RelativePackageAndDeviceBecomeAbsoluteRootsAndWellFormedUrls) {
  const std::string cwd = std::filesystem::current_path().string();
  // No pkg folder is created here, so reducing "./pkg/../demo.apk" to cwd + "/demo.apk" cannot
  // depend on it existing. The trailing slash of "dev/" must go too, or the data path would
  // contain "//Android".
  struct Case {
    const char* package;
    const char* device;
    std::string wantPackage, wantRoot;
  } cases[] = {
      {"demo.apk", "dev", cwd + "/demo.apk", cwd + "/dev"},
      {"./pkg/../demo.apk", "dev/", cwd + "/demo.apk", cwd + "/dev"},
      {"/abs/demo.apk", "/abs/dev", "/abs/demo.apk", "/abs/dev"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    std::string error;
    auto o = Parse({"--package", c.package, "--device", c.device}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->device.package, c.wantPackage);
    EXPECT_EQ(o->device.root, c.wantRoot);
    engine::Device device(o->device);
    EXPECT_EQ(device.streamingAssetsPath(), "jar:file://" + c.wantPackage + "!/assets");
    EXPECT_EQ(device.persistentDataPath(), c.wantRoot + "/Android/data/com.game417.client/files");
  }
}

}  // namespace
