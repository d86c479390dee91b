// The panel video: copied once, bound to its raw image, started after its
// delay and within its preparation timeout.

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/VideoClipWriter.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/RawImage.h"
#include "game/battle/ControlledVideoPlayer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;

namespace {

// Runs the panel video player on a device with a package folder, against a small real clip written
// there. The fixture builds the object inactive, sets the component's fields and activates it; the
// tests then step frames until the copy, the preparation or an error shows up. The target texture,
// the image and the player are shared through the fixture, so Make comes before any check on them.
DeviceSettings Phone() {
  DeviceSettings d;
  d.platform = RuntimePlatform::Ios;
  return d;
}

class ControlledVideoPlayerTest : public ::testing::Test {
 protected:
  ControlledVideoPlayerTest() : engine(Phone()), target(16, 16) {
    std::string dir = engine->device().dataPath() + "/assets/Video/";
    fs::CreateDirectories(dir);
    std::string error;
    EXPECT_TRUE(VideoClipWriter::WriteTestClip(dir + "city.mp4", 16, 16, 10, 4, &error)) << error;
  }
  // The object stays inactive until the path and the timeout are set, so activation starts the
  // component with these values instead of its defaults.
  ControlledVideoPlayer* Make(int timeoutFrames = 120, std::string path = "Video/city.mp4") {
    go = GameObject::Create("panelVideo");
    go->SetActive(false);
    image = go->AddComponent<RawImage>();
    player = go->AddComponent<VideoPlayer>();
    player->targetTexture = &target;
    auto* c = go->AddComponent<ControlledVideoPlayer>();
    c->prepareTimeoutFrames = timeoutFrames;
    c->videoRelativePath = std::move(path);
    go->SetActive(true);
    return c;
  }
  // Sleeps a little before each step, since loading and decoding may need real time and not just
  // frames. The condition is tested again after the last step, so success on the final frame
  // counts; a false result means that the frames ran out.
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.Step();
    }
    return done();
  }

  testing_support::TestEngine engine;
  RenderTexture target;
  GameObject* go = nullptr;
  RawImage* image = nullptr;
  VideoPlayer* player = nullptr;
};

TEST_F(ControlledVideoPlayerTest, ThePackagedVideoIsCopiedOnceAndPlaysIntoTheRawImage) {
  ControlledVideoPlayer* c = Make();
  EXPECT_EQ(image->texture(), &target);
  EXPECT_FALSE(image->raycastTarget());
  EXPECT_TRUE(target.IsCreated());
  // Playing alone is not enough for the pixel check below: a frame number of 0 or more means a
  // picture has been decoded.
  ASSERT_TRUE(StepUntil([&] { return player->isPlaying() && player->frame() >= 0; }));
  std::string copy = Application::persistentDataPath() + "/Video/city.mp4";
  EXPECT_EQ(c->resolvedVideoUrl, "file://" + copy);
  EXPECT_TRUE(fs::Exists(copy));
  EXPECT_TRUE(player->isPrepared());
  // The colour channels are summed, so one that is not zero is enough to tell a picture from a
  // black target.
  EXPECT_NE(target.pixels()[0].r + target.pixels()[0].g + target.pixels()[0].b, 0) << "a decoded frame";
}

TEST_F(ControlledVideoPlayerTest, AZeroTimeoutPlaysAfterOneUnpreparedFrame) {
  Make(0);
  // The address is set shortly before preparation begins, so this wait ends at the point from
  // which the timeout counts.
  ASSERT_TRUE(StepUntil([&] { return !player->url().empty(); }));
  // Prepare was just called: one frame later Play follows whether or not it is ready.
  StepUntil([&] { return player->isPlaying(); }, 4);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(ControlledVideoPlayerTest, PausingTheAppPausesAndResumingRestarts) {
  ControlledVideoPlayer* c = Make();
  ASSERT_TRUE(StepUntil([&] { return player->isPlaying(); }));
  c->OnApplicationPause(true);
  EXPECT_TRUE(player->isPaused());
  c->OnApplicationPause(false);
  // Resuming starts the routine afresh instead of unpausing the player, so playback returns after
  // some more frames and has to be waited for.
  EXPECT_TRUE(c->playRoutine.running());
  ASSERT_TRUE(StepUntil([&] { return player->isPlaying(); }));
}

TEST_F(ControlledVideoPlayerTest, AMissingPackagedFileIsLoggedAndNothingPlays) {
  Make(120, "Video/none.mp4");
  // The result is not checked here because the count of errors below fails if the wait ran out.
  StepUntil([&] { return !engine.log().Texts(LogLevel::Error).empty(); });
  auto errors = engine.log().Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Load controlled video failed:", 0), 0u) << errors[0];
  // Some more frames give a player that ignored the failure the chance to start.
  engine.Step(5);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ControlledVideoPlayerTest, ACopyCutShortByAFullDiskIsNotKeptAndNothingPlays) {
  const std::string copy = Application::persistentDataPath() + "/Video/city.mp4";
  {
    // Half the clip's size makes the write fail midway. The limit holds until the closing brace,
    // so the wait for the error has to stay inside the block.
    testing_support::FileSizeLimit full(fs::ReadFile(engine->device().dataPath() + "/assets/Video/city.mp4")->size() /
                                        2);
    Make();
    ASSERT_TRUE(StepUntil([&] { return !engine.log().Texts(LogLevel::Error).empty(); }));
  }
  auto errors = engine.log().Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Write controlled video failed:" + copy + " error:", 0), 0u) << errors[0];
  // A leftover half file would be found at the cache path next time and taken for the finished
  // copy.
  EXPECT_FALSE(fs::Exists(copy));
  engine.Step(5);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
