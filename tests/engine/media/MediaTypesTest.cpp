// Media components placed by scene files: a video player configured and
// started by its fields alone, and the values it refuses.

#include "engine/media/MediaTypes.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/media/VideoClipWriter.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace engine;

namespace {

class MediaTypesTest : public ::testing::Test {
 protected:
  GameObject* Build(const std::string& json, std::string* warnings) {
    // Build returns the objects at the top of the tree; these tests describe one each, so the
    // first is enough, and null means nothing was built.
    auto roots = SceneLoader::Build(nlohmann::json::parse(json), nullptr, nullptr, warnings);
    return roots.empty() ? nullptr : roots.front();
  }
  // The decoder runs on its own thread, so a frame may wait a moment for it.
  bool StepUntil(const std::function<bool()>& done, int frames = 400) {
    // The condition is checked before each frame and once more at the end, so it should only read
    // state. With 400 frames of 2 ms sleep, a wait that fails takes at least 0.8 s.
    for (int i = 0; i < frames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.Step();
    }
    return done();
  }

  testing_support::TestEngine engine;
};

TEST_F(MediaTypesTest, ASceneVideoPlayerPlaysItsUrlOnAwakeIntoTheReferencedRenderer) {
  std::string clip = engine.dir().path() + "/clip.mp4", error;
  ASSERT_TRUE(VideoClipWriter::WriteTestClip(clip, 16, 16, 10, 3, &error)) << error;
  std::string warnings;
  // The path goes in through dump(), which adds the quotes and escapes it, so the text stays valid
  // JSON whatever the directory is called. The renderer reference names the object being built, so
  // it has to be resolved within the same build.
  GameObject* screen = Build(R"({"name": "Screen", "components": [{"type": "SpriteRenderer"},
      {"type": "VideoPlayer", "url": )" +
                                 nlohmann::json(clip).dump() +
                                 R"(, "isLooping": true, "playOnAwake": true,
       "renderMode": 3, "targetMaterialRenderer": {"ref": "Screen"}, "targetMaterialProperty": "_MainTex",
       "source": 1, "audioOutputMode": 0, "waitForFirstFrame": true, "skipOnDrop": false,
       "sendFrameReadyEvents": true}]})",
                             &warnings);
  ASSERT_NE(screen, nullptr);
  // No warning means that each field in the text was known and its value accepted.
  EXPECT_EQ(warnings, "");
  auto* player = screen->GetComponent<VideoPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->url(), clip);
  EXPECT_TRUE(player->isLooping);
  EXPECT_FALSE(player->skipOnDrop);
  auto* sprite = screen->GetComponent<SpriteRenderer>();
  // The reference names an object, but the field holds a renderer: the loader has picked the
  // component on that object.
  EXPECT_EQ(player->targetMaterialRenderer.get(), sprite);

  long long frames = 0;
  // The handlers are added after the build, when the player has already been told to play; nothing
  // in this test calls Play.
  player->frameReady.Add([&](VideoPlayer*, long long) { ++frames; });
  int loops = 0;
  player->loopPointReached.Add([&](VideoPlayer*) { ++loops; });
  // Waits for one full pass and for more than three frames, which together show decoding, frame
  // events and the jump back to the start.
  ASSERT_TRUE(StepUntil([&] { return loops >= 1 && frames > 3; }));
  EXPECT_TRUE(player->isPlaying()) << "looping";
  // The picture reaches the sprite through the named material property, with the player's own
  // texture.
  EXPECT_EQ(sprite->material()->GetTexture("_MainTex"), player->texture());
}

TEST_F(MediaTypesTest, NumbersThatNameNoModeAreBadValuesAndKeepTheDefaults) {
  struct Case {
    const char* field;
    // Each value lies just outside its range: the test above uses render mode 3 without a warning,
    // so 4 is the first one refused.
    int value;
  } cases[] = {{"renderMode", 4}, {"renderMode", -1}, {"source", 2}, {"audioOutputMode", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    std::string warnings;
    // playOnAwake is off because the player has no url to play.
    GameObject* go = Build(R"({"name": "V", "components": [{"type": "VideoPlayer", "playOnAwake": false, ")" +
                               std::string(c.field) + "\": " + std::to_string(c.value) + "}]}",
                           &warnings);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(warnings.find(std::string("bad value for VideoPlayer.") + c.field), std::string::npos) << warnings;
    auto* player = go->GetComponent<VideoPlayer>();
    // All three modes are checked in each case, so a refused value must leave the other two alone
    // as well.
    EXPECT_EQ(player->renderMode, VideoRenderMode::MaterialOverride);
    EXPECT_EQ(player->source, VideoSource::Url);
    EXPECT_EQ(player->audioOutputMode, VideoAudioOutputMode::None);
    Object::DestroyImmediate(go);
  }
}

}  // namespace
