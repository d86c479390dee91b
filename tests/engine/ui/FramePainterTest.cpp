#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

const Color32 kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255);

// A 100 x 100 screen with the fixture's overlay canvas, a world sprite and cameras.
class FramePainterTest : public ui_test::UiFixture {
 protected:
  FramePainterTest() : UiFixture(ui_test::Screen(100, 100)) {
    texture = std::make_unique<Texture2D>(10, 10);
    sprite = std::make_unique<Sprite>(texture.get(), Rect(0, 0, 10, 10), Vector2(0.5f, 0.5f), 10.0f);
    GameObject* s = GameObject::Create("Sprite");
    s->AddComponent<SpriteRenderer>()->set_sprite(sprite.get());
    s->GetComponent<SpriteRenderer>()->set_color(Color::red());
  }
  Camera* AddCamera(const char* name, float depth) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;  // the 1-unit sprite fills the middle half
    cam->depth = depth;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::blue();
    return cam;
  }
  const FrameBuffer& Paint() {
    engine.Step();
    painter.Paint(frame);
    return frame;
  }
  std::unique_ptr<Texture2D> texture;
  std::unique_ptr<Sprite> sprite;
  FramePainter painter;
  FrameBuffer frame;
};

TEST_F(FramePainterTest, TheFrameIsTheScreenWithCamerasByDepthAndOverlaysOnTop) {
  Camera* back = AddCamera("Back", 0);
  Camera* front = AddCamera("Front", 1);
  front->rect = Rect(0.5f, 0, 0.5f, 1);  // right half only
  front->backgroundColor = Color::green();
  Image* overlay = UiRect("Overlay", {-40, 40}, {20, 20})->gameObject()->AddComponent<Image>();
  overlay->set_color(Color::white());
  const FrameBuffer& f = Paint();
  ASSERT_EQ(f.width(), 100);
  EXPECT_EQ(f.Pixel(5, 50), kBlue);                         // the back camera's clear
  EXPECT_EQ(f.Pixel(40, 50), kRed);                         // its sprite
  EXPECT_EQ(f.Pixel(95, 10), kGreen);                       // the front camera cleared its half after
  EXPECT_EQ(f.Pixel(75, 50), kRed);                         // and drew the sprite squeezed into it
  EXPECT_EQ(f.Pixel(10, 90), Color32(255, 255, 255, 255));  // the overlay image above all
  back->set_enabled(false);
  EXPECT_EQ(Paint().Pixel(5, 50), Color32(0, 0, 0, 255));  // nothing left draws there
}

TEST_F(FramePainterTest, ACameraWithATargetDrawsIntoItForRawImagesToShow) {
  RenderTexture target(20, 20);
  ASSERT_TRUE(target.Create());
  Camera* cam = AddCamera("Offscreen", 0);
  cam->set_targetTexture(&target);
  auto* raw = UiRect("Raw", {0, 0}, {100, 100})->gameObject()->AddComponent<RawImage>();
  raw->set_texture(&target);
  const FrameBuffer& f = Paint();
  EXPECT_EQ(target.pixels()[0], kBlue);
  EXPECT_EQ(target.pixels()[10 * 20 + 10], kRed);
  // The raw image shows the target over the whole screen (nothing else draws).
  EXPECT_EQ(f.Pixel(2, 2), kBlue);
  EXPECT_EQ(f.Pixel(50, 50), kRed);
}

TEST_F(FramePainterTest, ACameraCanvasDrawsThroughItsCameraAboveItsWorld) {
  Camera* cam = AddCamera("UiCam", 0);
  canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(cam);
  canvas->set_planeDistance(5);
  Image* img = UiRect("Bar", {0, 0}, {50, 10})->gameObject()->AddComponent<Image>();  // canvas units = pixels
  img->set_color(Color::green());
  const FrameBuffer& f = Paint();
  EXPECT_EQ(f.Pixel(50, 50), kGreen);  // over the sprite
  EXPECT_EQ(f.Pixel(40, 60), kRed);    // sprite beside the bar
  EXPECT_EQ(f.Pixel(26, 50), kGreen);
  EXPECT_EQ(f.Pixel(24, 50), kBlue);
}

}  // namespace
