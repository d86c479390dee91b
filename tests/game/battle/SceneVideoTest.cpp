// The battle scene's video backdrop: copied out of the package once, prepared,
// shown only after its first frame, switched and stopped with the pictures.

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/VideoClipWriter.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/battle/MoveBattleBg.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;

namespace {

// Follows the battle scene's video backdrop from a picture change to the visible frame. The top
// picture's name selects a slot; its file is copied from the package to the persistent folder, the
// player is prepared, and the slot's renderer is enabled after the first frame. The tests write
// clips into the package, change pictures, step until a state or a log line appears, and read the
// slots through the background component. Several tests break one stage and check that the still
// backdrop remains or that a later switch recovers.
DeviceSettings Phone() {
  DeviceSettings d;
  d.platform = RuntimePlatform::Ios;  // a package folder, no files directory
  return d;
}

class SceneVideoTest : public ::testing::Test {
 protected:
  SceneVideoTest() : engine(Phone()) {
    videoDir = engine->device().dataPath() + "/assets/Video/";
    fs::CreateDirectories(videoDir);
    auto* root = GameObject::Create("battle");
    auto* bgObject = GameObject::Create("bg", root->transform());
    bg = bgObject->AddComponent<MoveBattleBg>();
    for (const char* name : {"ground01", "ground02", "ground03", "ground04"})
      GameObject::Create(name, bgObject->transform())->AddComponent<SpriteRenderer>();
    vxbg = GameObject::Create("vxbg", root->transform())->AddComponent<SpriteRenderer>();
    vxbg->set_sortingOrder(10);
    // An offset other than zero, so a video slot that failed to take over the backdrop's position
    // would be noticed.
    vxbg->transform()->set_localPosition({0, 3, 0});
    texture = std::make_unique<Texture2D>(4, 4);
    sprite = std::make_unique<Sprite>(texture.get(), Rect(0, 0, 4, 4));
    // The names carry the meaning, so one shared sprite will do: top01 to top03 lead to slots 0 to
    // 2, and top09 has no video.
    for (const char* name : {"top01", "top02", "top03", "top09", "bottom"})
      GameObject::Create(name)->AddComponent<SpriteRenderer>()->set_sprite(sprite.get());
  }
  void Clip(const char* file) {
    std::string error;
    ASSERT_TRUE(VideoClipWriter::WriteTestClip(videoDir + file, 16, 16, 10, 4, &error)) << error;
  }
  // Goes through the public picture change, so the tests cover the choice of the slot by name too.
  void Change(const char* top) {
    bg->ChangeMoveBg(GameObject::Find(top)->transform(), GameObject::Find("bottom")->transform());
  }
  // Gives copying and decoding some real time between frames. The condition is tested once more at
  // the end, so a change made by the last step still counts.
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.Step();
    }
    return done();
  }
  SpriteRenderer* Slot(int i) { return bg->sceneVideoRenderers[static_cast<size_t>(i)].get(); }
  // A slot that has not been created counts as hidden, so the helper may be called before the
  // first change.
  bool Shown(int i) { return Slot(i) && Slot(i)->enabled(); }
  // The diagnostic lines with this prefix, in order.
  std::vector<std::string> Diag(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : engine.log().Texts())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  size_t Count(const std::string& prefix) { return Diag(prefix).size(); }

  testing_support::TestEngine engine;
  std::string videoDir;
  MoveBattleBg* bg;
  SpriteRenderer* vxbg;
  std::unique_ptr<Texture2D> texture;
  std::unique_ptr<Sprite> sprite;
};

TEST_F(SceneVideoTest, TheVideoIsCopiedPreparedAndShownOnlyAfterItsFirstFrame) {
  Clip("BattleScene_Taoyuan.mp4");
  Change("top01");
  ASSERT_NE(Slot(0), nullptr);
  EXPECT_EQ(Slot(0)->gameObject()->name(), "SceneVideo_01");
  // The third slot exists although the first was asked for, so one change creates slots beyond the
  // one it needs.
  EXPECT_EQ(GameObject::Find("SceneVideo_03")->transform()->localPosition(), Vector3(0, 3, 0));
  EXPECT_EQ(Slot(0)->sortingOrder(), 11) << "between the backdrop and the bottom strip";
  // No frame has been stepped yet. Enabling the renderer now would cover the backdrop with an
  // empty picture.
  EXPECT_FALSE(Shown(0));
  ASSERT_TRUE(StepUntil([&] { return Shown(0); }));
  std::string cached = Application::persistentDataPath() + "/Video/BattleScene_Taoyuan.mp4";
  EXPECT_EQ(*fs::ReadFile(cached), *fs::ReadFile(videoDir + "BattleScene_Taoyuan.mp4"));
  // The apply line reports version 0 and the later ones 1, so the counter rises after that line is
  // written. Later lines carry the version of the switch they belong to.
  const char* steps[] = {"ApplySceneVideo topName:top01 videoIndex:0 vxbg:true switchVersion:0",
                         "copy source index:0",
                         "copy result index:0",
                         "copied index:0",
                         "resolve done index:0",
                         "url ready index:0 version:1",
                         "set url index:0 version:1",
                         "Prepare called index:0 version:1",
                         "prepareCompleted index:0",
                         "frameReady index:0 frameIdx:0",
                         "renderer enabled index:0"};
  std::vector<std::string> lines = Diag("[VIDEO_DIAG] BattleScene ");
  size_t at = 0;
  // The search position moves forward only, so a step logged earlier than its predecessor is not
  // found and fails. Other lines in between are allowed.
  for (const char* step : steps) {
    while (at < lines.size() && lines[at].find(step) == std::string::npos) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << step;
  }
  EXPECT_TRUE(engine.log().Texts(LogLevel::Error).empty()) << testing::PrintToString(engine.log().Texts());
}

TEST_F(SceneVideoTest, AReadySlotIsShownAgainAtOnceAndAnUnknownSceneShowsTheBackdrop) {
  Clip("BattleScene_Taoyuan.mp4");
  Clip("BattleScene_Longgong.mp4");
  Change("top01");
  ASSERT_TRUE(StepUntil([&] { return Shown(0); }));
  Change("top02");
  EXPECT_FALSE(Shown(0));
  ASSERT_TRUE(StepUntil([&] { return Shown(1); }));
  // Counted before switching back, so a second preparation would show as a higher number.
  size_t prepares = Count("[VIDEO_DIAG] BattleScene Prepare called");
  Change("top01");
  // Checked without a step in between: a prepared slot has to be shown within the call itself.
  EXPECT_TRUE(Shown(0)) << "ready: no second preparation";
  EXPECT_FALSE(Shown(1));
  EXPECT_EQ(Count("[VIDEO_DIAG] BattleScene Prepare called"), prepares);
  Change("top09");
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(vxbg->enabled());
  // -1 stands for no video. The slot that was playing must be stopped as well as hidden, which the
  // player check below confirms.
  EXPECT_EQ(bg->currentSceneVideoIndex, -1);
  engine.Step(5);
  EXPECT_FALSE(bg->sceneVideoPlayers[0]->isPlaying());
}

TEST_F(SceneVideoTest, AQuickSwitchBackShowsOnlyTheCurrentSlotAndTheOtherStillStoresItsPath) {
  Clip("BattleScene_Taoyuan.mp4");
  Clip("BattleScene_Longgong.mp4");
  // No frame is stepped between the three changes, so the copy for slot 1 reports back when slot 0
  // is already current again.
  Change("top01");
  Change("top02");
  Change("top01");
  // Waits for both outcomes: the current slot on screen and the late path of the other. Without
  // the second part the checks below could pass before the late result arrived.
  ASSERT_TRUE(StepUntil([&] { return Shown(0) && !bg->sceneVideoUrls[1].empty(); }));
  engine.Step(10);
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_FALSE(bg->sceneVideoPlayers[1]->isPrepared()) << "its late result only stored the path";
}

TEST_F(SceneVideoTest, AMissingFileIsReportedAndTheNextSwitchTriesAgain) {
  Change("top02");
  ASSERT_TRUE(StepUntil([&] { return Count("[VIDEO] BattleScene url is empty index:1") == 1; }));
  auto errors = engine.log().Texts(LogLevel::Error);
  // Two errors for one missing file, and the failed load has to come first, with the full source
  // path.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("Load battle scene video failed:" + videoDir + "BattleScene_Longgong.mp4 error:", 0), 0u)
      << errors[0];
  EXPECT_FALSE(Shown(1));
  Clip("BattleScene_Longgong.mp4");
  // Leaves the scene and comes back, which makes a real switch. The failed attempt must not have
  // marked the slot as done, or the file that now exists would not be picked up.
  Change("top01");
  Change("top02");
  EXPECT_TRUE(StepUntil([&] { return Shown(1); }));
}

TEST_F(SceneVideoTest, ACopyCutShortByAFullDiskIsNotKeptAndTheNextSwitchCopiesAgain) {
  Clip("BattleScene_Longgong.mp4");
  const std::string source = videoDir + "BattleScene_Longgong.mp4";
  const std::string cached = Application::persistentDataPath() + "/Video/BattleScene_Longgong.mp4";
  {
    // Half the clip's size cuts the copy off midway. The limit ends with the block, so the retry
    // further down can write the whole file.
    testing_support::FileSizeLimit full(fs::ReadFile(source)->size() / 2);
    Change("top02");
    ASSERT_TRUE(StepUntil([&] { return Count("[VIDEO] BattleScene url is empty index:1") == 1; }));
  }
  EXPECT_FALSE(fs::Exists(cached)) << "half a video must not pass for the cached copy";
  auto errors = engine.log().Texts(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].rfind("Write battle scene video failed:" + cached + " error:", 0), 0u) << errors[0];
  EXPECT_FALSE(Shown(1));
  Change("top01");
  Change("top02");
  ASSERT_TRUE(StepUntil([&] { return Shown(1); }));
  // Comparing the bytes shows that the retry made a full copy and did not continue or reuse the
  // broken one.
  EXPECT_EQ(*fs::ReadFile(cached), *fs::ReadFile(source));
}

TEST_F(SceneVideoTest, ACorruptFileIsAnErrorLineAndTheBackdropStaysVisible) {
  // The bytes copy without trouble but are not a video, so the failure comes from the player and
  // not from the copy.
  fs::WriteFile(videoDir + "BattleScene_Huoyanshan.mp4", std::string(3000, 'x'));
  Change("top03");
  ASSERT_TRUE(StepUntil([&] { return Count("[VIDEO_DIAG] BattleScene error index:2") == 1; }));
  engine.Step(10);
  EXPECT_FALSE(Shown(2));
  // The backdrop is not hidden in advance for a video that may not arrive, so a failed one leaves
  // the still picture in place.
  EXPECT_TRUE(vxbg->enabled());
  EXPECT_NE(Diag("[VIDEO_DIAG] BattleScene error index:2").at(0).find("fileState:path="), std::string::npos);
}

TEST_F(SceneVideoTest, FileStatesDescribeWhatIsOnDisk) {
  Clip("BattleScene_Taoyuan.mp4");
  std::string path = videoDir + "BattleScene_Taoyuan.mp4";
  EXPECT_EQ(MoveBattleBg::GetUrlFileState(""), "<empty>");
  // A missing file has length -1, which keeps it apart from an empty file of length 0.
  EXPECT_EQ(MoveBattleBg::GetPathFileState(path + ".no"), "path=" + path + ".no,exists=false,length=-1");
  EXPECT_EQ(MoveBattleBg::GetUrlFileState("file://" + path),
            "path=" + path + ",exists=true,length=" + std::to_string(fs::ReadFile(path)->size()));
  EXPECT_EQ(MoveBattleBg::GetVideoState(nullptr), "<null>");
}

}  // namespace

namespace {

TEST(SceneVideoCacheTest, OnAndroidVideosLiveInTheAppsInternalFilesDirectory) {
  testing_support::TestEngine engine;  // an Android device
  std::string files = engine->device().privateStoragePath();
  // Adds the slash only when it is missing, so the expected text matches with either form of the
  // storage path.
  if (!files.empty() && files.back() != '/') files += '/';
  EXPECT_EQ(MoveBattleBg::GetVideoCacheDir(), files + "files/Video");
  // Asking for the cache directory also leaves its parent in place, so a copy does not fail for
  // lack of it.
  EXPECT_TRUE(fs::Exists(files + "files"));
  EXPECT_TRUE(engine.log().Texts(LogLevel::Error).empty());
}

}  // namespace
