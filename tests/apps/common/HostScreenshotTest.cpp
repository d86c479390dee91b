// The hosts' --screenshot option: parsing, and the picture a run leaves.

#include "apps/common/Host.h"
#include "apps/common/HostOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/render/PngCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Parses host command lines and runs the host in the test's own process, checking error texts,
// exit statuses and the PNG file left behind. Parse puts a program name before the given words and
// hands over an argv of pointers into its own copy of them, so those pointers are good only until
// it returns. The fixture's Run builds on Parse and gives RunHost a boot callback that makes the
// scene to be pictured.
std::optional<apphost::HostOptions> Parse(std::vector<std::string> args, std::string* error) {
  args.insert(args.begin(), "luarun");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return apphost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), false, error);
}

TEST(HostScreenshotTest, TheOptionsNeedAFileAndAFrameFromOne) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {{"--screenshot", "a.png"}, nullptr},
      {{"--screenshot", "a.png", "--screenshot-frame", "3"}, nullptr},
      {{"--screenshot", ""}, "--screenshot needs a file name"},
      {{"--screenshot", "a.jpg"}, "--screenshot writes PNG only: name it FILE.png, not 'a.jpg'"},
      {{"--screenshot", "png"}, "--screenshot writes PNG only: name it FILE.png, not 'png'"},
      {{"--screenshot", "a.png", "--screenshot-frame", "0"}, "--screenshot-frame: not a frame number from 1: '0'"},
      {{"--screenshot", "a.png", "--screenshot-frame", "x"}, "--screenshot-frame: not a frame number from 1: 'x'"},
      {{"--screenshot-frame", "2"}, "--screenshot-frame needs --screenshot FILE.png"},
  };
  for (const Case& c : cases) {
    // The row's last word names it in a failure, so it is taken before the device option is added
    // to the copy.
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = c.args;
    // Added after the row's own words, so the row with an empty file name still has that empty
    // word right behind --screenshot.
    args.insert(args.end(), {"--device", "/tmp/dev"});
    std::string error;
    auto o = Parse(args, &error);
    if (c.error) {
      EXPECT_FALSE(o);
      EXPECT_EQ(error, c.error);
    } else {
      ASSERT_TRUE(o) << error;
      EXPECT_EQ(o->screenshot, "a.png");
    }
  }
}

// Device folder and pictures share one temporary folder per test. Run hands back RunHost's status,
// which the tests compare with 0 and 1.
class HostScreenshotRunTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> extra) {
    std::vector<std::string> args{"--device", dir.path() + "/device", "--fixed-dt", "0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    auto o = Parse(args, &error);
    EXPECT_TRUE(o) << error;
    // A scene of one red rectangle covering the screen, made at boot.
    return apphost::RunHost(
        *o,
        [](engine::Engine&, std::string*) {
          using namespace engine;
          GameObject* canvas = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
          canvas->AddComponent<Canvas>();
          GameObject* img = GameObject::Create("Red", canvas->transform(), std::make_unique<RectTransform>());
          // Far larger than the 64 by 32 screen of the picture test, so the corner pixel read
          // there is covered as well.
          static_cast<RectTransform*>(img->transform())->set_sizeDelta({5000, 5000});
          img->AddComponent<Image>()->set_color(Color::red());
          return true;
        },
        "luarun");
  }
  testing_support::TempDir dir;
};

TEST_F(HostScreenshotRunTest, ARunWritesTheFrameItEndedOn) {
  std::string shot = dir.path() + "/shot.png";
  EXPECT_EQ(Run({"--frames", "2", "--screen", "64x32", "--screenshot", shot}), 0);
  auto file = engine::fs::ReadFile(shot);
  ASSERT_TRUE(file);
  // The decoder is given a view of the file's bytes, not a copy, so the string must stay alive
  // during the call.
  auto png = engine::PngCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(file->data()), file->size()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 64);
  EXPECT_EQ(png->height, 32);
  EXPECT_EQ(png->pixels[0], engine::Color32(255, 0, 0, 255));
}

// Frame 5 of a 2-frame run gives status 1 and leaves no file, while frame 2 of a 3-frame run gives
// 0: the picture may be taken before the end.
TEST_F(HostScreenshotRunTest, AScreenshotThatIsNotWrittenFailsTheRun) {
  // The frame is never reached, or the file cannot be written.
  EXPECT_EQ(Run({"--frames", "2", "--screenshot", dir.path() + "/late.png", "--screenshot-frame", "5"}), 1);
  EXPECT_FALSE(engine::fs::Exists(dir.path() + "/late.png"));
  EXPECT_EQ(Run({"--frames", "1", "--screenshot", dir.path() + "/no/such/dir/x.png"}), 1);
  EXPECT_EQ(Run({"--frames", "3", "--screenshot", dir.path() + "/early.png", "--screenshot-frame", "2"}), 0);
  EXPECT_TRUE(engine::fs::Exists(dir.path() + "/early.png"));
}

}  // namespace
