/*
 * Checks the pixels that painting a UI canvas leaves in a frame buffer. The tests build images and
 * masks under the fixture's canvas, call Paint() once the tree is complete, and read single pixels
 * inside and outside the expected edges. The frame starts opaque black, so black means that
 * nothing was drawn there.
 */
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/CanvasPainter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

const Color32 kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kWhite(255, 255, 255, 255), kBlue(0, 0, 255, 255);

// A 200 x 100 overlay canvas: canvas (0, 0) is pixel (100, 50).
class CanvasPainterTest : public ui_test::UiFixture {
 protected:
  CanvasPainterTest() : UiFixture(ui_test::Screen(200, 100)) {}

  Image* AddImage(const char* name, Vector2 center, Vector2 size, Color color, Transform* parent = nullptr) {
    Image* img = UiRect(name, center, size, parent)->gameObject()->AddComponent<Image>();
    img->set_color(color);
    return img;
  }

  // The UI update runs first so that the painter sees the tree as the test has just built it. The
  // clear wipes what an earlier Paint() of the same test left, which the loop over the mask cases
  // relies on.
  void Paint() {
    UiSystem::Current().PerformUpdate();
    frame.Resize(200, 100);
    frame.Clear(kBlack);
    painter.Paint(*canvas, nullptr, frame, raster);
  }

  FrameBuffer frame;
  Rasterizer raster;
  CanvasPainter painter;
};

TEST_F(CanvasPainterTest, GraphicsDrawInHierarchyOrderAtTheirRectangles) {
  AddImage("back", {0, 0}, {40, 20}, Color::red());
  AddImage("front", {10, 0}, {20, 20}, Color::blue());
  Paint();
  EXPECT_EQ(frame.Pixel(80, 50), kRed);  // left edge of back (x 80..119)
  EXPECT_EQ(frame.Pixel(79, 50), kBlack);
  EXPECT_EQ(frame.Pixel(105, 50), kBlue);  // front covers 100..119
  EXPECT_EQ(frame.Pixel(119, 59), kBlue);
  EXPECT_EQ(frame.Pixel(110, 60), kBlack);  // rows 40..59
}

TEST_F(CanvasPainterTest, AMaskClipsItsChildrenToItsRectangleAndReleasesSiblings) {
  struct Case {
    const char* name;
    bool textured;  // a sprite mask clips by stencil, a plain one by rectangle
    bool showGraphic;
  };
  const Case cases[] = {
      {"plain rectangle, shown", false, true},
      {"plain rectangle, hidden", false, false},
      {"sprite stencil, shown", true, true},
      {"sprite stencil, hidden", true, false},
  };
  Texture2D tex(4, 4);
  Sprite sprite(&tex, Rect(0, 0, 4, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image* mask = AddImage("mask", {0, 0}, {40, 40}, Color::white());
    if (c.textured) mask->set_sprite(&sprite);
    mask->gameObject()->AddComponent<Mask>()->set_showMaskGraphic(c.showGraphic);
    // Spans x 40..159 and y 10..89, past the mask on all four sides, so the black pixels around
    // the mask can only come from clipping.
    AddImage("child", {0, 0}, {120, 80}, Color::red(), mask->transform());
    AddImage("sibling", {-80, 0}, {20, 20}, Color::blue());
    Paint();
    EXPECT_EQ(frame.Pixel(100, 50), kRed);
    EXPECT_EQ(frame.Pixel(80, 30), kRed);  // mask covers 80..119 x 30..69
    EXPECT_EQ(frame.Pixel(119, 69), kRed);
    EXPECT_EQ(frame.Pixel(79, 50), kBlack);
    EXPECT_EQ(frame.Pixel(120, 50), kBlack);
    EXPECT_EQ(frame.Pixel(100, 70), kBlack);
    EXPECT_EQ(frame.Pixel(20, 50), kBlue);  // after the masked subtree, nothing clips
    // Both go before the next case, or the old mask and sibling would be painted along with the
    // new ones.
    Object::DestroyImmediate(mask->gameObject());
    Object::DestroyImmediate(GameObject::Find("sibling"));
  }
}

TEST_F(CanvasPainterTest, AStencilMaskFollowsTheShapeOfItsSprite) {
  // Opaque only in the right half: the child shows there and nowhere else.
  std::vector<Color32> px(16, Color32(255, 255, 255, 0));
  // Texel columns 2 and 3 of each row become opaque. Stretched over the mask's 40 pixels a texel
  // is 10 wide, so they cover x 100..119.
  for (int y = 0; y < 4; ++y) px[y * 4 + 2] = px[y * 4 + 3] = kWhite;
  Texture2D tex(4, 4, px);
  tex.filterMode = FilterMode::Point;
  Sprite sprite(&tex, Rect(0, 0, 4, 4));
  Image* mask = AddImage("mask", {0, 0}, {40, 40}, Color::white());
  mask->set_sprite(&sprite);
  mask->gameObject()->AddComponent<Mask>()->set_showMaskGraphic(false);
  AddImage("child", {0, 0}, {100, 100}, Color::red(), mask->transform());
  // Spans x 70..129 and y 45..54; the checks at y 40 miss this bar and see only the effect of the
  // mask.
  Image* free = AddImage("unmasked", {0, 0}, {60, 10}, Color::blue(), mask->transform());
  free->set_maskable(false);
  Paint();
  EXPECT_EQ(frame.Pixel(85, 40), kBlack);  // left half of the mask
  EXPECT_EQ(frame.Pixel(110, 40), kRed);   // right half
  EXPECT_EQ(frame.Pixel(75, 50), kBlue);   // not maskable: drawn outside the mask too
}

TEST_F(CanvasPainterTest, NestedMasksClipToTheirIntersection) {
  Image* outer = AddImage("outer", {0, 0}, {60, 60}, Color::white());
  outer->gameObject()->AddComponent<Mask>()->set_showMaskGraphic(false);
  Texture2D tex(4, 4);
  Sprite sprite(&tex, Rect(0, 0, 4, 4));
  // Its centre is 30 right of the outer one's, so it spans x 100..159 and y 40..59. With the outer
  // mask at x 70..129 and y 20..79, the overlap is x 100..129 and y 40..59.
  Image* inner = AddImage("inner", {30, 0}, {60, 20}, Color::white(), outer->transform());
  inner->set_sprite(&sprite);  // stencil inside a rectangle clip
  inner->gameObject()->AddComponent<Mask>()->set_showMaskGraphic(false);
  AddImage("child", {0, 0}, {200, 200}, Color::red(), inner->transform());
  Paint();
  EXPECT_EQ(frame.Pixel(125, 50), kRed);    // inside both
  EXPECT_EQ(frame.Pixel(135, 50), kBlack);  // inside inner only (outer ends at 130)
  EXPECT_EQ(frame.Pixel(125, 65), kBlack);  // inside outer only
}

}  // namespace
