/*
 * Checks how a canvas gets its size, scale and place from the screen or a camera. The table-driven
 * test sets up a scaler, steps the engine once and compares scale factor, rect and local scale
 * with worked values. The placement tests look at the world corners of overlay and camera
 * canvases, at a nested canvas, and at a child layer stretched over a scaled canvas. For a scaled
 * root canvas, canvas size times scale factor gives the screen size in pixels.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace engine;
using testing_support::TestEngine;
using ui_test::Screen;

namespace {

struct ScalerCase {
  // Becomes the test's name suffix, so it may hold only letters, digits and underscores and must
  // be unique in the table.
  const char* name;
  int screenW, screenH;
  CanvasScaler::ScaleMode mode;
  CanvasScaler::ScreenMatchMode match;
  Vector2 reference;
  // 0 matches the width, 1 the height, and values between blend the two ratios. Expand ignores it:
  // that case has 0 here, which would give the width ratio 2, yet expects 1.5.
  float matchWidthOrHeight;
  float scale;
  Vector2 canvasSize;
};

class CanvasScalerTest : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(CanvasScalerTest, ScaleFactorAndCanvasSizeFollowTheScreen) {
  const ScalerCase& c = GetParam();
  TestEngine engine(Screen(c.screenW, c.screenH));
  GameObject* go = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  Canvas* canvas = go->AddComponent<Canvas>();
  CanvasScaler* scaler = go->AddComponent<CanvasScaler>();
  scaler->set_uiScaleMode(c.mode);
  scaler->set_screenMatchMode(c.match);
  scaler->set_referenceResolution(c.reference);
  scaler->set_matchWidthOrHeight(c.matchWidthOrHeight);
  // The step comes after all the setters, so the values checked below come from the complete
  // settings.
  engine.Step();
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
  Rect r = canvas->rectTransform()->rect();
  EXPECT_NEAR(r.width, c.canvasSize.x, 1e-2);
  EXPECT_NEAR(r.height, c.canvasSize.y, 1e-2);
  // The scale has to reach the transform as well, since that is what turns canvas units into
  // pixels for the objects under the canvas.
  EXPECT_NEAR(canvas->rectTransform()->localScale().x, c.scale, 1e-4);
}

using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

// Matching the height gives 1440 / 720 = 2, and the free width becomes 3120 / 2 = 1560. Matching
// the width gives 1080 / 720 = 1.5 and a height of 2400 / 1.5 = 1600. Halfway averages the
// logarithms: the ratios 2 and 0.5 have log2 1 and -1, mean 0, so the scale is 1, where a plain
// average would give 1.25. Expand and Shrink choose between 2 and 1.5: the smaller leaves a width
// of 1600 / 1.5 = 1066.667, the larger a height of 900 / 2 = 450.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScalerTest,
                         ::testing::Values(ScalerCase{"constant_pixel_size",
                                                      1280,
                                                      720,
                                                      Mode::ConstantPixelSize,
                                                      Match::MatchWidthOrHeight,
                                                      {800, 600},
                                                      0,
                                                      1,
                                                      {1280, 720}},
                                           ScalerCase{"match_height_wide_screen",
                                                      1560,
                                                      720,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::MatchWidthOrHeight,
                                                      {1280, 720},
                                                      1,
                                                      1,
                                                      {1560, 720}},
                                           ScalerCase{"match_height_double_density",
                                                      3120,
                                                      1440,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::MatchWidthOrHeight,
                                                      {1280, 720},
                                                      1,
                                                      2,
                                                      {1560, 720}},
                                           ScalerCase{"match_height_narrow_screen",
                                                      1000,
                                                      720,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::MatchWidthOrHeight,
                                                      {1280, 720},
                                                      1,
                                                      1,
                                                      {1000, 720}},
                                           ScalerCase{"match_width_tall_screen",
                                                      1080,
                                                      2400,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::MatchWidthOrHeight,
                                                      {720, 1280},
                                                      0,
                                                      1.5f,
                                                      {720, 1600}},
                                           ScalerCase{"match_width_short_screen",
                                                      1080,
                                                      1800,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::MatchWidthOrHeight,
                                                      {720, 1280},
                                                      0,
                                                      1.5f,
                                                      {720, 1200}},
                                           ScalerCase{"halfway_match_is_logarithmic",
                                                      1600,
                                                      450,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::MatchWidthOrHeight,
                                                      {800, 900},
                                                      0.5f,
                                                      1,
                                                      {1600, 450}},
                                           ScalerCase{"expand_takes_the_smaller_scale",
                                                      1600,
                                                      900,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::Expand,
                                                      {800, 600},
                                                      0,
                                                      1.5f,
                                                      {1066.667f, 600}},
                                           ScalerCase{"shrink_takes_the_larger_scale",
                                                      1600,
                                                      900,
                                                      Mode::ScaleWithScreenSize,
                                                      Match::Shrink,
                                                      {800, 600},
                                                      0,
                                                      2,
                                                      {800, 450}},
                                           ScalerCase{"physical_size_in_points",
                                                      1280,
                                                      720,
                                                      Mode::ConstantPhysicalSize,
                                                      Match::MatchWidthOrHeight,
                                                      {800, 600},
                                                      0,
                                                      320.0f / 72.0f,
                                                      {288, 162}}),
                         [](const auto& info) { return std::string(info.param.name); });

class CanvasPlacementTest : public ::testing::Test {
 protected:
  CanvasPlacementTest() : engine(Screen(1280, 720)) {}
  TestEngine engine;
};

TEST_F(CanvasPlacementTest, AnOverlayCanvasCoversTheScreenInPixels) {
  GameObject* go = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  Canvas* canvas = go->AddComponent<Canvas>();
  // Two pixels per unit halve the rect to 640 x 360, and the transform's scale of 2 brings the
  // world corners back to 1280 x 720. No step follows, so the new factor must already show in the
  // reads below.
  canvas->set_scaleFactor(2);
  auto corners = canvas->rectTransform()->GetWorldCorners();
  // Corner 0 is the bottom left and corner 2 the top right, so the pair gives the whole extent.
  EXPECT_NEAR(corners[0].x, 0, 1e-3);
  EXPECT_NEAR(corners[0].y, 0, 1e-3);
  EXPECT_NEAR(corners[2].x, 1280, 1e-3);
  EXPECT_NEAR(corners[2].y, 720, 1e-3);
  EXPECT_EQ(canvas->rectTransform()->sizeDelta(), Vector2(640, 360));
  EXPECT_TRUE(canvas->isRootCanvas());
  EXPECT_EQ(RenderModeName(canvas->renderMode()), "ScreenSpaceOverlay");
}

TEST_F(CanvasPlacementTest, ACameraCanvasFillsTheCameraViewAtThePlaneDistance) {
  GameObject* camGo = GameObject::Create("UiCamera");
  camGo->transform()->set_position({0, 0, -10});
  Camera* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  // Half the view's height, so the view runs from y -5 to 5 and, at 1280 / 720, from x -8.889 to
  // 8.889.
  cam->orthographicSize = 5;
  GameObject* go = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  Canvas* canvas = go->AddComponent<Canvas>();
  canvas->set_worldCamera(cam);
  canvas->set_planeDistance(100);
  canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
  auto corners = canvas->rectTransform()->GetWorldCorners();
  EXPECT_NEAR(corners[0].y, -5, 1e-3);
  EXPECT_NEAR(corners[2].y, 5, 1e-3);
  EXPECT_NEAR(corners[2].x, 5 * 1280.0f / 720.0f, 1e-3);
  // The plane lies planeDistance in front of the camera: -10 + 100 = 90.
  EXPECT_NEAR(corners[0].z, 90, 1e-3);
  EXPECT_EQ(canvas->eventCamera(), cam);
  // The canvas's top-right corner is the screen's top-right pixel.
  Vector3 s = cam->WorldToScreenPoint(corners[2]);
  EXPECT_NEAR(s.x, 1280, 1e-2);
  EXPECT_NEAR(s.y, 720, 1e-2);
}

TEST_F(CanvasPlacementTest, ANestedCanvasIsNotARootAndKeepsItsOwnRect) {
  GameObject* root = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  root->AddComponent<Canvas>();
  GameObject* inner = GameObject::Create("Inner", root->transform(), std::make_unique<RectTransform>());
  Canvas* nested = inner->AddComponent<Canvas>();
  // A root canvas has its size set from the screen. If the nested one were treated alike, the step
  // would replace this 10 x 10 by a size taken from the screen.
  static_cast<RectTransform*>(inner->transform())->set_sizeDelta({10, 10});
  engine.Step();
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(static_cast<RectTransform*>(inner->transform())->sizeDelta(), Vector2(10, 10));
}

// The letterbox arithmetic of panel layers stretched over the canvas: bars of
// b = (canvas - reference) / 2 on both sides (clamped to 0..max vertically)
// shrink the layer by 2b.
TEST_F(CanvasPlacementTest, AStretchedLayerFollowsTheScaledCanvasSize) {
  struct Case {
    const char* name;
    int w, h;
    Vector2 reference;
    float match;
    int maxBar;      // vertical bars only
    Vector2 canvas;  // expected canvas size
    Vector2 layer;   // expected layer size
  };
  // With the height matched, a canvas 1560 wide gives b = (1560 - 1280) / 2 = 140 and a layer of
  // 1560 - 280 = 1280. On the narrow screen b = (1000 - 1280) / 2 = -140, so the layer grows to
  // 1280 and is wider than the canvas. With the width matched, (1600 - 1280) / 2 = 160 is cut to
  // 100, leaving 1600 - 200 = 1400, while (1200 - 1280) / 2 = -40 is raised to 0 and the layer
  // keeps the full 1200.
  const Case cases[] = {
      {"wide screen, height matched", 1560, 720, {1280, 720}, 1, 0, {1560, 720}, {1280, 720}},
      {"wide screen at double density", 3120, 1440, {1280, 720}, 1, 0, {1560, 720}, {1280, 720}},
      {"narrow screen: negative bars", 1000, 720, {1280, 720}, 1, 0, {1000, 720}, {1280, 720}},
      {"tall screen, width matched, bars clamped", 1080, 2400, {720, 1280}, 0, 100, {720, 1600}, {720, 1400}},
      {"short screen: no bars", 1080, 1800, {720, 1280}, 0, 100, {720, 1200}, {720, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second engine beside the fixture's, which stays alive at 1280 x 720; the expected sizes
    // hold only if the objects created below see this one's screen.
    TestEngine e(Screen(c.w, c.h));
    GameObject* go = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
    go->AddComponent<Canvas>();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(c.reference);
    scaler->set_matchWidthOrHeight(c.match);
    GameObject* layerGo = GameObject::Create("Windows", go->transform(), std::make_unique<RectTransform>());
    auto* layer = static_cast<RectTransform*>(layerGo->transform());
    // With the anchors at the parent's opposite corners, the layer's size is the parent's size
    // plus sizeDelta: zero fills the canvas and a negative value shrinks the layer by that much.
    layer->set_anchorMin({0, 0});
    layer->set_anchorMax({1, 1});
    layer->set_sizeDelta({0, 0});
    // Read without a step, so the scaler's settings must already show in the canvas rect.
    Rect canvasRect = static_cast<RectTransform*>(go->transform())->rect();
    EXPECT_EQ(canvasRect.size(), c.canvas);
    // The casts drop fractions, so the canvas size has to be whole: 1559.99 would become 1559 and
    // b 139 instead of 140.
    int W = static_cast<int>(canvasRect.width), H = static_cast<int>(canvasRect.height);
    // The table holds only 0 and 1 here, so comparing floats exactly is enough. Side bars are left
    // unclamped and may go negative.
    if (c.match == 1) {
      int b = (W - static_cast<int>(c.reference.x)) / 2;
      layer->set_sizeDelta({static_cast<float>(-2 * b), layer->sizeDelta().y});
    } else {
      // The difference is halved before the clamp, so maxBar limits a single bar and the layer can
      // lose up to 2 * maxBar.
      int d = std::clamp((H - static_cast<int>(c.reference.y)) / 2, 0, c.maxBar);
      layer->set_sizeDelta({layer->sizeDelta().x, static_cast<float>(-2 * d)});
    }
    EXPECT_EQ(layer->rect().size(), c.layer);
  }
}

}  // namespace
