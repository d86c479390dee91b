// Tiled images: the sprite repeated at its own size, cut at the far edges.

#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class TiledImageTest : public ui_test::UiFixture {};

TEST_F(TiledImageTest, TheSpriteRepeatsAtItsSizeAndTheLastTilesAreCut) {
  auto& store = Engine::Current().objects();
  auto* tex = store.Create<Texture2D>(40, 20);
  auto* sprite = store.Create<Sprite>(tex, Rect(0, 0, 40, 20));
  auto* img = UiRect("Tiles", {0, 0}, {100, 50})->gameObject()->AddComponent<Image>();
  img->set_sprite(sprite);
  img->set_type(Image::Type::Tiled);
  engine.Step();
  const Mesh& m = img->canvasMesh()->mesh();
  // 100 / 40 = 2.5 tiles across, 50 / 20 = 2.5 up: 3 x 3 quads.
  ASSERT_EQ(m.vertexCount(), 9 * 4);
  float area = 0;
  for (size_t q = 0; q < 9; ++q) {
    Vector3 a = m.vertices()[4 * q], c = m.vertices()[4 * q + 2];
    area += (c.x - a.x) * (c.y - a.y);
  }
  EXPECT_FLOAT_EQ(area, 100 * 50);
  // The corner tile is half a tile both ways, with half the texture.
  Vector3 top = m.vertices()[4 * 8 + 2];
  EXPECT_EQ(top, Vector3(50, 25, 0));
  EXPECT_EQ(m.uv()[4 * 8 + 2], Vector2(0.5f, 0.5f));
  EXPECT_EQ(m.uv()[4 * 0 + 2], Vector2(1, 1));
}

}  // namespace
