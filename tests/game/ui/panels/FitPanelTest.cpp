// FitPanel on the boot scene's layers for the screen shapes of both matches.

#include "engine/core/SceneLoader.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/panels/PanelManager.h"
#include "tests/game/ui/panels/PanelFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

using engine::RectTransform;
using engine::Vector2;

// Runs FitPanel on a new engine for each table row and compares where the four walls and the two
// layers end up. A row gives the scaler's match and reference size, the screen and the largest bar
// allowed, followed by the expected results. The scene has to be built, the scaler set and one
// frame stepped before FitPanel is called, so that the canvas already has its new size. A second
// test covers a manager whose tagged layers are not in the scene.
struct FitCase {
  const char* what;
  float match;
  Vector2 reference;
  int screenW, screenH;
  int max;
  Vector2 left, right, top, bottom;  // anchored positions
  float layerX, layerY;              // size delta of both layers
  float sideHeight;                  // of Left and Right; < 0: unchanged
};

// The path has to exist, as the result of Find is dereferenced; a plain transform would come back
// as null from the cast.
RectTransform* Rect(const char* path) {
  return dynamic_cast<RectTransform*>(engine::GameObject::Find(path)->transform());
}

TEST(FitPanelTest, LettersAndLayersFollowTheScreenShape) {
  // Half of the surplus goes to each side. Row 1: 1560 - 1280 = 280, so the walls move in by 140
  // and the layers lose 280. Row 2 is 280 short, so the signs flip. Row 3: 1600 - 1280 = 320, half
  // is 160, clamped to 100, so the layers lose 200 and the side walls are 1600 - 200 = 1400 high.
  // Row 4 is 80 short, yet nothing moves.
  const FitCase cases[] = {
      {"wider screen, height matched", 1, {1280, 720}, 1560, 720, 0, {140, 0}, {-140, 0}, {0, 0}, {0, 0}, -280, 0, -1},
      {"narrower screen, height matched",
       1,
       {1280, 720},
       1000,
       720,
       0,
       {-140, 0},
       {140, 0},
       {0, 0},
       {0, 0},
       280,
       0,
       -1},
      {"taller screen, clamped to max",
       0,
       {720, 1280},
       720,
       1600,
       100,
       {0, 0},
       {0, 0},
       {0, -100},
       {0, 100},
       0,
       -200,
       1400},
      {"shorter screen, no bars", 0, {720, 1280}, 720, 1200, 100, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, 0, 1200},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::DeviceSettings device;
    device.screenWidth = c.screenW;
    device.screenHeight = c.screenH;
    // The screen size comes in with the device settings, so every shape needs an engine of its
    // own.
    testing_support::TestEngine engine(device);
    engine::SceneLoader::Build(nlohmann::json::parse(panel_tests::kScene), nullptr, nullptr);
    auto* scaler = engine::GameObject::Find("Canvas")->GetComponent<engine::CanvasScaler>();
    scaler->set_referenceResolution(c.reference);
    scaler->set_matchWidthOrHeight(c.match);
    engine::GameObject* host = engine::GameObject::Create("GameManager");
    auto* pm = host->AddComponent<LuaFramework::PanelManager>();
    engine.Step();
    // Matching height pins the canvas to the reference height of 720. Matching width gives a scale
    // of 720 / 720 = 1, so the canvas is as high as the screen.
    ASSERT_NEAR(Rect("Canvas")->rect().height, static_cast<float>(c.match == 1 ? 720 : c.screenH), 0.01);

    pm->FitPanel(c.max);
    EXPECT_EQ(Rect("Canvas/Walls/Left")->anchoredPosition(), c.left);
    EXPECT_EQ(Rect("Canvas/Walls/Right")->anchoredPosition(), c.right);
    EXPECT_EQ(Rect("Canvas/Walls/Top")->anchoredPosition(), c.top);
    EXPECT_EQ(Rect("Canvas/Walls/Bottom")->anchoredPosition(), c.bottom);
    for (const char* layer : {"Canvas/Windows", "Canvas/Pops"}) {
      SCOPED_TRACE(layer);
      EXPECT_EQ(Rect(layer)->sizeDelta(), Vector2(c.layerX, c.layerY));
    }
    // A negative value stands for the 720 that the scene gives Left and Right.
    float side = c.sideHeight < 0 ? 720 : c.sideHeight;
    EXPECT_EQ(Rect("Canvas/Walls/Left")->sizeDelta(), Vector2(10, side));
    EXPECT_EQ(Rect("Canvas/Walls/Right")->sizeDelta(), Vector2(10, side));
  }
}

TEST(FitPanelTest, ALayerTagMissingFromTheSceneReadsNullUntilItAppears) {
  testing_support::TestEngine engine;
  engine::GameObject* host = engine::GameObject::Create("GameManager");
  auto* pm = host->AddComponent<LuaFramework::PanelManager>();
  EXPECT_EQ(pm->Pops(), nullptr);
  pm->FitPanel(10);  // nothing to fit
  engine::GameObject* pops = engine::GameObject::Create("Pops");
  pops->set_tag("Pops");
  // The null read above was not remembered: the tag is looked up again once an object carries it.
  EXPECT_EQ(pm->Pops(), pops->transform());
}

}  // namespace
