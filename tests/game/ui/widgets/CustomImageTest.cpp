// CustomImage's quad: the texture sub-rectangle, the kept aspect and the
// drawn sprite.

#include "game/ui/widgets/CustomImage.h"

#include "engine/core/Engine.h"
#include "engine/render/Texture2D.h"
#include "tests/game/ui/widgets/WidgetFixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Checks the quad an image builds for its rectangle and the sizes it reports for its sprites. The
// helpers supply a sprite and an image, a test sets properties, and engine.Step() runs the frame
// that rebuilds the mesh. Mesh data is therefore read only after a step, while sizes and
// pixelsPerUnit are read straight after the setters.
class CustomImageTest : public widgets_test::WidgetFixture {
 protected:
  // The texture is twice as wide as the sprite, so the sprite's own UVs end at 0.5 and a mix-up of
  // sprite and texture coordinates shows.
  engine::Sprite* MakeSprite(float w, float h, float ppu = 100) {
    auto& store = engine::Engine::Current().objects();
    auto* tex = store.Create<engine::Texture2D>(static_cast<int>(w) * 2, static_cast<int>(h));
    return store.Create<engine::Sprite>(tex, engine::Rect(0, 0, w, h), Vector2{0.5f, 0.5f}, ppu);
  }
  CustomImage* Make(Vector2 size) { return UiRect("Img", {0, 0}, size)->gameObject()->AddComponent<CustomImage>(); }
};

TEST_F(CustomImageTest, TheSubRectangleSelectsPartOfTheSpriteOverTheWholeQuad) {
  CustomImage* img = Make({200, 100});
  img->set_sprite(MakeSprite(300, 100));  // the left half of a 600-wide texture
  img->set_uvRect({0, 0, 0.5f, 1});
  engine.Step();
  const engine::Mesh& m = MeshOf(img);
  ASSERT_EQ(m.vertexCount(), 4);
  EXPECT_EQ(m.vertices()[0], Vector3(-100, -50, 0));
  EXPECT_EQ(m.vertices()[2], Vector3(100, 50, 0));
  EXPECT_EQ(m.uv()[0], Vector2(0, 0));
  // The sprite ends at u = 0.5 of the texture and the sub-rectangle keeps half of that: 0.5 * 0.5
  // = 0.25.
  EXPECT_EQ(m.uv()[2], Vector2(0.25f, 1));
  EXPECT_EQ(m.triangles(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
  // The same rectangle again changes nothing.
  img->set_uvRect({0, 0, 0.5f, 1});
  EXPECT_FALSE(img->verticesDirty());
}

TEST_F(CustomImageTest, KeepingTheAspectFitsTheSpriteAroundThePivot) {
  CustomImage* img = Make({200, 200});
  img->set_sprite(MakeSprite(300, 100));
  img->set_preserveAspect(true);
  engine.Step();
  const auto& v = MeshOf(img).vertices();
  EXPECT_FLOAT_EQ(v[0].x, -100);
  // A 3:1 sprite at width 200 is 66.67 high, which leaves 133.33 spare, half of it below the
  // centred quad: -100 + 66.67 = -33.33.
  EXPECT_NEAR(v[0].y, -100 + 66.666f, 1e-3);
  EXPECT_NEAR(v[1].y - v[0].y, 66.666f, 1e-3);
}

TEST_F(CustomImageTest, TheOverrideIsDrawnButPixelsPerUnitFollowsTheSprite) {
  CustomImage* img = Make({100, 100});
  EXPECT_EQ(img->mainTexture(), engine::Texture2D::whiteTexture());
  engine.Step();
  EXPECT_EQ(MeshOf(img).vertexCount(), 4);  // a plain quad without a sprite
  EXPECT_FLOAT_EQ(img->preferredWidth(), 0);
  img->set_sprite(MakeSprite(50, 50, 200));
  img->set_overrideSprite(MakeSprite(80, 40, 100));
  // The sprite's density of 200 over the canvas's 100 gives 2; the override's 100 would give 1.
  // The preferred size is then the override's 80 by 40 divided by 2.
  EXPECT_FLOAT_EQ(img->pixelsPerUnit(), 2);
  EXPECT_FLOAT_EQ(img->preferredWidth(), 40);
  EXPECT_FLOAT_EQ(img->preferredHeight(), 20);
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), Vector2(40, 20));
  EXPECT_TRUE(img->IsRaycastLocationValid({0, 0}, nullptr));
  // A canvas without a reference density sizes as the default one, never by a division by zero.
  canvas->set_referencePixelsPerUnit(0);
  EXPECT_FLOAT_EQ(img->pixelsPerUnit(), 2);
  EXPECT_FLOAT_EQ(img->preferredWidth(), 40);
}

}  // namespace
