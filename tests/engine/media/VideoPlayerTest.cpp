// The video player on clips the test encodes itself: preparation, playback to
// the loop point on the stepped clock, the events in order, and bad files.

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/VideoClipWriter.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// Gives each test its own engine, a freshly encoded clip of five 32x16 frames at 10 frames per
// second, and a player whose callbacks write to one log. The engine member is declared first, so
// it exists before the constructor body asks for its directory and is destroyed after the other
// members.
class VideoPlayerTest : public ::testing::Test {
 protected:
  VideoPlayerTest() {
    clip = engine.dir().path() + "/clip.mp4";
    std::string error;
    EXPECT_TRUE(VideoClipWriter::WriteTestClip(clip, 32, 16, 10, 5, &error)) << error;
    player = GameObject::Create("video")->AddComponent<VideoPlayer>();
    // Playback should begin when a test calls Play, and the expected logs contain frame entries,
    // so both switches are set before anything runs.
    player->playOnAwake = false;
    player->sendFrameReadyEvents = true;
    Record();
  }
  // The five callbacks append to the same vector, which makes the order between different kinds of
  // event comparable in a single check.
  void Record() {
    player->prepareCompleted.Add([this](VideoPlayer*) { events.push_back("prepared"); });
    player->started.Add([this](VideoPlayer*) { events.push_back("started"); });
    player->frameReady.Add([this](VideoPlayer*, long long f) { events.push_back("frame" + std::to_string(f)); });
    player->loopPointReached.Add([this](VideoPlayer*) { events.push_back("loop"); });
    // The text goes to message and not into the log, so log entries stay fixed strings that Seen
    // can match.
    player->errorReceived.Add([this](VideoPlayer*, const std::string& m) { events.push_back("error"), message = m; });
  }
  // Frames on the stepped clock; the decoder runs on its own thread, so a
  // frame may wait a moment for it.
  bool StepUntil(const std::function<bool()>& done, int frames = 400) {
    // The condition is tested before each step, so one that already holds costs no step. The sleep
    // gives the decoder thread real time, at least 0.8 s over 400 rounds, which stepping the clock
    // alone would not.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.Step();
    }
    // Checked once more, since the last step may have been the one that met the condition.
    return done();
  }
  bool Seen(const std::string& e) { return std::find(events.begin(), events.end(), e) != events.end(); }

  testing_support::TestEngine engine;
  std::string clip;
  VideoPlayer* player;
  std::vector<std::string> events;
  std::string message;
};

TEST_F(VideoPlayerTest, TheDecoderReadsEveryFrameOfAnEncodedClipInOrder) {
  VideoDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.Open(clip, &error)) << error;
  EXPECT_EQ(decoder.width(), 32);
  EXPECT_EQ(decoder.height(), 16);
  EXPECT_DOUBLE_EQ(decoder.frameRate(), 10);
  std::vector<Color32> px;
  std::vector<double> times;
  double t = 0;
  int reds[5] = {};
  while (decoder.Next(px, &t)) {
    // The modulo keeps the index inside the array if the decoder yields more than five frames; the
    // count check after the loop then reports the surplus.
    reds[times.size() % 5] = px[0].r;
    times.push_back(t);
  }
  ASSERT_EQ(times.size(), 5u);
  // Frame 4 at 10 frames per second is due at 4 / 10 = 0.4 s.
  EXPECT_NEAR(times[4], 0.4, 1e-6);
  // Red rises by 40 a frame: 0, 40, 80, 120, 160. The margin of 12 allows for lossy coding while
  // still telling neighbouring frames apart.
  for (int f = 0; f < 5; ++f) EXPECT_NEAR(reds[f], f * 40, 12) << "frame " << f;
  // Pixel 31 ends the first row of 32. These two checks read px after the loop, so they rely on
  // Next leaving the last frame in place when it returns false.
  EXPECT_GT(px[31].g, 200) << "bottom-right: green grows to the right";
  EXPECT_LT(px[0].b, 30) << "bottom row first";
  // The decoder is at its end here, so this shows that it can start over without being opened
  // again.
  ASSERT_TRUE(decoder.Rewind());
  ASSERT_TRUE(decoder.Next(px, &t));
  EXPECT_NEAR(t, 0, 1e-6);
}

TEST_F(VideoPlayerTest, AOneShotPlaysEveryFrameThenReachesItsLoopPointAndStops) {
  player->set_url(clip);
  player->Play();
  ASSERT_TRUE(StepUntil([&] { return Seen("loop"); })) << testing::PrintToString(events);
  // Prepare was not called, yet "prepared" comes first: Play on an unprepared player prepares it
  // before starting.
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "frame0", "frame1", "frame2", "frame3", "frame4",
                                              "loop"}));
  EXPECT_TRUE(player->isPrepared());
  EXPECT_FALSE(player->isPlaying());
  // After the end the player stays on its last frame, index 4 of a count of 5, and the length is 5
  // / 10 = 0.5 s.
  EXPECT_EQ(player->frame(), 4);
  EXPECT_EQ(player->frameCount(), 5);
  EXPECT_NEAR(player->length(), 0.5, 1e-6);
  ASSERT_NE(player->texture(), nullptr);
  EXPECT_EQ(player->texture()->width(), 32);
}

TEST_F(VideoPlayerTest, ALoopingClipStartsOverAtItsLoopPointIntoTheRenderersMaterial) {
  auto* sprite = player->gameObject()->AddComponent<SpriteRenderer>();
  player->targetMaterialRenderer = sprite;
  player->isLooping = true;
  player->set_url(clip);
  player->Prepare();
  ASSERT_TRUE(StepUntil([&] { return player->isPrepared(); }));
  EXPECT_EQ(events, std::vector<std::string>{"prepared"});
  EXPECT_FALSE(player->isPlaying()) << "prepared, not playing";
  player->Play();
  ASSERT_TRUE(StepUntil([&] { return std::count(events.begin(), events.end(), "loop") == 2; }));
  std::vector<std::string> expected = {"prepared", "started"};
  for (int pass = 0; pass < 2; ++pass) {
    for (int f = 0; f < 5; ++f) expected.push_back("frame" + std::to_string(f));
    expected.push_back("loop");
  }
  // Events that follow the second loop point within the same step are cut off, leaving 2 + 2 * 6 =
  // 14 entries. A log that is too short would be padded with empty strings and fail the
  // comparison.
  events.resize(expected.size());
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(sprite->material()->GetTexture("_MainTex"), player->texture());
  // The time counts from the start of the current pass; a running total would be near 1.0 s after
  // two passes of 0.5 s.
  EXPECT_LT(player->time(), 0.2);
}

TEST_F(VideoPlayerTest, PauseHoldsTheFrameAndStopStartsAgainFromTheFirst) {
  player->set_url(clip);
  player->Play();
  // At least 1 rather than exactly 1, so the wait also ends if a step moves past that frame.
  ASSERT_TRUE(StepUntil([&] { return player->frame() >= 1; }));
  player->Pause();
  long long held = player->frame();
  EXPECT_TRUE(player->isPaused());
  engine.Step(30);
  EXPECT_EQ(player->frame(), held);
  player->Stop();
  EXPECT_FALSE(player->isPrepared());
  // With -1 meaning no frame, Stop has dropped the preparation too, so the next Play has to log
  // "prepared" again.
  EXPECT_EQ(player->frame(), -1);
  // Without this, the "frame0" of the first run would satisfy the wait below at once.
  events.clear();
  player->Play();
  ASSERT_TRUE(StepUntil([&] { return Seen("frame0"); }));
  EXPECT_EQ(events.front(), "prepared");
}

TEST_F(VideoPlayerTest, MissingAndCorruptFilesAreReportedAsErrorsNotCrashes) {
  std::string corrupt = engine.dir().path() + "/corrupt.mp4";
  std::string content = *fs::ReadFile(clip);
  // This file begins as a real clip and then turns into filler, so it can get further into the
  // decoder than the junk file, which is wrong from its first byte.
  fs::WriteFile(corrupt, content.substr(0, content.size() / 3) + std::string(4096, '\x5a'));
  std::string junk = engine.dir().path() + "/junk.mp4";
  fs::WriteFile(junk, std::string(2048, '\x01'));
  // One player goes through the whole list, so a failed file must leave it able to take the next.
  // Log and message are emptied each time so that an earlier error cannot count for a later path.
  for (const std::string& path : {engine.dir().path() + "/missing.mp4", junk, corrupt, std::string()}) {
    events.clear();
    message.clear();
    player->set_url(path);
    player->Play();
    // The result is not checked here: a timeout shows up as a missing "error" in the checks below.
    StepUntil([&] { return Seen("error") || Seen("loop"); }, 200);
    if (path == corrupt && !Seen("error")) {
      EXPECT_TRUE(Seen("loop")) << "a damaged tail may still play what decodes";
      continue;
    }
    EXPECT_TRUE(Seen("error")) << path << ": " << testing::PrintToString(events);
    EXPECT_FALSE(message.empty()) << path;
    EXPECT_FALSE(player->isPrepared()) << path;
    EXPECT_FALSE(player->isPlaying()) << path;
  }
}

}  // namespace
