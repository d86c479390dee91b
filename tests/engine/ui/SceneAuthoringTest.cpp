/*
 * Builds a whole UI tree from a JSON scene and checks that every layer took its settings: canvas,
 * camera, scaler, rects, graphics and controls. The scene is instantiated once, a frame is run so
 * that scaling, layout and meshes are worked out, and the objects are then looked up by their
 * path. The expected sizes depend on one another: the screen gives the canvas size, which gives
 * the size of the stretched panel.
 */
#include "engine/core/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// Enumerations are written as numbers and checked by name below: render mode 1 is the camera mode,
// clear flags 3 is Depth and alignment 4 is the middle centre. The canvas names as its camera a
// child that appears only further down, so the path can be resolved only once the children exist.
const char* kScene = R"({
  "name": "Canvas", "tag": "Canvas", "layer": "UI",
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "renderMode": 1, "worldCamera": "Canvas/UiCamera", "planeDistance": 50, "sortingOrder": 3},
    {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}
  ],
  "children": [
    {"name": "UiCamera", "tag": "GuiCamera", "transform": {"localPosition": [0, 0, -50]},
     "components": [{"type": "Camera", "orthographic": true, "size": 5, "depth": 2, "clearFlags": 3,
                     "backgroundColor": "#102030FF", "cullingMask": 32}]},
    {"name": "Windows",
     "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "children": [
       {"name": "LoadingPanel",
        "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20],
                      "anchoredPosition": [5, 0], "pivot": [0.5, 0.5]},
        "components": [{"type": "RawImage", "color": [1, 1, 1, 0.5], "raycastTarget": false},
                       {"type": "CanvasMesh", "cullTransparentMesh": true}],
        "children": [
          {"name": "Desc", "transform": {"type": "RectTransform", "sizeDelta": [300, 40]},
           "components": [{"type": "Text", "text": "Loading", "font": "Arial", "fontSize": 24, "alignment": 4,
                           "color": "#FF0000FF"}]},
          {"name": "Slider", "transform": {"type": "RectTransform", "sizeDelta": [300, 20]},
           "components": [{"type": "Image"}, {"type": "Slider", "value": 0.4}]},
          {"name": "Error", "active": false, "transform": {"type": "RectTransform"},
           "components": [{"type": "Image"}, {"type": "Button"}]}
        ]}
     ]}
  ]
})";

TEST(SceneAuthoringTest, AUiTreeIsBuiltFromASceneFile) {
  // Wider than the scene's reference of 1280 x 720 but equally high, so matching by width and
  // matching by height give different results.
  testing_support::TestEngine engine(ui_test::Screen(1560, 720));
  std::string warnings;
  GameObject* root = SceneLoader::Instantiate(nlohmann::json::parse(kScene), nullptr, &warnings);
  ASSERT_NE(root, nullptr);
  // Loading can succeed and still warn, so an empty text is required as well as a root.
  EXPECT_EQ(warnings, "");
  engine.Step();

  auto* canvas = root->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->sortingOrder(), 3);
  EXPECT_FLOAT_EQ(canvas->planeDistance(), 50);
  Camera* cam = GameObject::Find("Canvas/UiCamera")->GetComponent<Camera>();
  EXPECT_EQ(canvas->worldCamera(), cam);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 5);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
  EXPECT_EQ(CameraClearFlagsName(cam->clearFlags), "Depth");
  EXPECT_EQ(cam->cullingMask, 32);
  // Green is the second pair of digits in #102030FF: 32 / 255, about 0.125.
  EXPECT_NEAR(cam->backgroundColor.g, 0x20 / 255.0f, 1e-5);

  // The camera lives inside the canvas: the canvas keeps its place and is only
  // scaled so its 720 unit height fills the 10 unit view.
  Vector3 before = root->transform()->position();
  // Several frames, because a canvas that followed its own child camera would push it along and
  // drift further each time.
  engine.Step(3);
  EXPECT_EQ(root->transform()->position(), before);
  // An orthographic size of 5 shows 10 units, shared among 720 canvas units: about 0.0139 each.
  EXPECT_NEAR(root->transform()->localScale().y, 10.0f / 720, 1e-6);

  auto* scaler = root->GetComponent<CanvasScaler>();
  EXPECT_EQ(scaler->referenceResolution(), Vector2(1280, 720));
  // A match of 1 looks at the height alone: 720 / 720 = 1. The width ratio of 1560 / 1280 has no
  // say.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
  EXPECT_EQ(static_cast<RectTransform*>(root->transform())->rect().size(), Vector2(1560, 720));

  GameObject* panel = GameObject::Find("Canvas/Windows/LoadingPanel");
  ASSERT_NE(panel, nullptr);
  auto* prt = static_cast<RectTransform*>(panel->transform());
  // Stretched anchors make the size delta relative to the parent: 1560 - 20 by 720 - 20.
  EXPECT_EQ(prt->rect().size(), Vector2(1540, 700));
  EXPECT_EQ(prt->anchoredPosition(), Vector2(5, 0));
  auto* raw = panel->GetComponent<RawImage>();
  EXPECT_FALSE(raw->raycastTarget());
  EXPECT_FLOAT_EQ(raw->color().a, 0.5f);
  EXPECT_TRUE(panel->GetComponent<CanvasMesh>()->cullTransparentMesh());
  // The scene lists a CanvasMesh of its own beside the RawImage, and a graphic brings one along
  // too; both must end up as a single component.
  EXPECT_EQ(panel->GetComponents<CanvasMesh>().size(), 1u);

  auto* text = GameObject::Find("Canvas/Windows/LoadingPanel/Desc")->GetComponent<Text>();
  EXPECT_EQ(text->text(), "Loading");
  EXPECT_EQ(text->font()->name(), "Arial");
  EXPECT_EQ(text->fontSize(), 24);
  EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(text->color(), Color(1, 0, 0, 1));
  // Four vertices for each of the seven letters of "Loading".
  EXPECT_EQ(text->canvasMesh()->mesh().vertexCount(), 28);

  auto* slider = GameObject::Find("Canvas/Windows/LoadingPanel/Slider")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  // Searched from the panel's transform, which finds the child although it is inactive. Its
  // components must have been built all the same.
  Transform* error = panel->transform()->Find("Error");
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->gameObject()->GetComponent<Button>(), nullptr);
  EXPECT_FALSE(error->gameObject()->activeSelf());
}

}  // namespace
