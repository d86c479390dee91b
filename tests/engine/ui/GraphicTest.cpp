/*
 * Checks the geometry that UI graphics produce: vertices, texture coordinates, colours, materials
 * and draw numbers. The first test works on the vertex builder alone; the others put images on the
 * fixture's canvas, run a frame and read the finished mesh from the canvas mesh. Changes to size,
 * fill, material or effects reach that mesh with the next frame, whereas disabling a graphic takes
 * effect at once. Rects are centred on their position, so a width of 100 runs from -50 to 50.
 */
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/VertexHelper.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(VertexHelperTest, AQuadIsTwoTrianglesAndItsStreamRepeatsCornersTwoAndZero) {
  VertexHelper vh;
  UIVertex quad[4];
  // Each corner carries its own index as x, so a position in the stream tells which corner it came
  // from.
  for (int i = 0; i < 4; ++i) quad[i].position = {static_cast<float>(i), 0, 0};
  vh.AddVertexQuad(quad);
  EXPECT_EQ(vh.currentVertCount(), 4);
  EXPECT_EQ(vh.indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 6u);
  // The stream follows the indices 0, 1, 2, 2, 3, 0, so entry 4 is corner 3.
  EXPECT_FLOAT_EQ(stream[4].position.x, 3);

  VertexHelper other;
  other.AddUIVertexTriangleStream(stream);
  // A stream comes back with one vertex per index; the repeated corners are not merged into four
  // again.
  EXPECT_EQ(other.currentVertCount(), 6);
  EXPECT_EQ(other.currentIndexCount(), 6);
  other.AddTriangle(0, 1, 99);  // out of range: ignored
  EXPECT_EQ(other.currentIndexCount(), 6);
  Mesh mesh;
  other.FillMesh(mesh);
  EXPECT_EQ(mesh.vertexCount(), 6);
  EXPECT_EQ(mesh.triangles().size(), 6u);
}

// Moves every vertex right by 5 and appends one triangle.
class Shift final : public MeshEffect {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      UIVertex v;
      vh.PopulateUIVertex(v, i);
      v.position.x += 5;
      // The vertex was edited in a local variable, so it has to be written back to take effect.
      vh.SetUIVertex(v, i);
    }
    ++calls;
  }
  // Counts the mesh builds, which shows that one frame builds the mesh once.
  int calls = 0;
};

class GraphicTest : public ui_test::UiFixture {};

TEST_F(GraphicTest, AnImageWithoutSpriteDrawsItsRectInItsColour) {
  RectTransform* rt = UiRect("Img", {0, 0}, {100, 50});
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->set_color(Color(1, 0, 0, 0.5f));
  engine.Step();
  const Mesh& m = img->canvasMesh()->mesh();
  ASSERT_EQ(m.vertexCount(), 4);
  // Vertex 0 is the bottom-left corner and vertex 2 the top-right; other tests here rely on this
  // order too.
  EXPECT_EQ(m.vertices()[0], Vector3(-50, -25, 0));
  EXPECT_EQ(m.vertices()[2], Vector3(50, 25, 0));
  EXPECT_EQ(m.colors32()[0], Color32(255, 0, 0, 128));
  // Without a sprite the white texture is used, which leaves the colour unchanged when multiplied.
  EXPECT_EQ(img->canvasMesh()->texture(), Texture2D::whiteTexture());
  EXPECT_EQ(img->canvasMesh()->GetMaterial(), Graphic::defaultGraphicMaterial());
}

TEST_F(GraphicTest, AGraphicOnAPlainObjectGivesItARectTransform) {
  GameObject* go = GameObject::Create("Plain", canvasGo->transform());
  auto* img = go->AddComponent<Image>();
  // The transform is fetched again from the object, since adding the Image has turned the plain
  // one into a RectTransform.
  ASSERT_TRUE(go->transform()->isRect());
  EXPECT_EQ(img->rectTransform(), go->transform());
  EXPECT_EQ(img->canvas(), canvas);
  EXPECT_NE(go->GetComponent<CanvasMesh>(), nullptr);
}

TEST_F(GraphicTest, MeshEffectsEditTheMeshAndRemeshWhenToggled) {
  RectTransform* rt = UiRect("Img", {0, 0}, {100, 50});
  auto* img = rt->gameObject()->AddComponent<Image>();
  auto* shift = rt->gameObject()->AddComponent<Shift>();
  engine.Step();
  EXPECT_EQ(shift->calls, 1);
  // -50 from the rect plus 5 from the effect. Disabling the effect must cause a rebuild by itself,
  // as nothing else about the image changes.
  EXPECT_FLOAT_EQ(img->canvasMesh()->mesh().vertices()[0].x, -45);
  shift->set_enabled(false);
  engine.Step();
  EXPECT_FLOAT_EQ(img->canvasMesh()->mesh().vertices()[0].x, -50);
}

TEST_F(GraphicTest, ASpriteImageUsesTheSpritesTextureCoordinates) {
  auto* tex = engine->objects().Create<Texture2D>(200, 100);
  auto* sprite = engine->objects().Create<Sprite>(tex, Rect(50, 0, 100, 50));
  RectTransform* rt = UiRect("Img", {0, 0}, {10, 10});
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->set_sprite(sprite);
  engine.Step();
  const auto& uv = img->canvasMesh()->mesh().uv();
  // The sprite covers x 50 to 150 of 200 and y 0 to 50 of 100, which gives 0.25 to 0.75 across and
  // 0 to 0.5 up.
  EXPECT_EQ(uv[0], Vector2(0.25f, 0));
  EXPECT_EQ(uv[2], Vector2(0.75f, 0.5f));
  EXPECT_EQ(img->canvasMesh()->texture(), tex);
  img->SetNativeSize();
  // The native size is that of the sprite's rect, not of the whole texture.
  EXPECT_EQ(rt->sizeDelta(), Vector2(100, 50));
  EXPECT_FLOAT_EQ(img->preferredWidth(), 100);
}

TEST_F(GraphicTest, FilledImagesCoverTheFilledPart) {
  auto* tex = engine->objects().Create<Texture2D>(10, 10);
  auto* sprite = engine->objects().Create<Sprite>(tex, Rect(0, 0, 10, 10));
  RectTransform* rt = UiRect("Img", {0, 0}, {100, 100});
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->set_sprite(sprite);
  img->set_type(Image::Type::Filled);
  img->set_fillMethod(Image::FillMethod::Horizontal);
  img->set_fillAmount(0.25f);
  engine.Step();
  Rect b = img->canvasMesh()->mesh().bounds2D();
  // A quarter of 100, filled from the left edge: x runs from -50 to -25.
  EXPECT_FLOAT_EQ(b.width, 25);
  EXPECT_FLOAT_EQ(b.xMin(), -50);

  img->set_fillMethod(Image::FillMethod::Radial360);
  img->set_fillAmount(0.5f);
  engine.Step();
  // Clockwise from the bottom, half a turn covers the left half.
  b = img->canvasMesh()->mesh().bounds2D();
  // These compare with a tolerance, unlike the horizontal fill, because a radial edge is cut at an
  // angle.
  EXPECT_NEAR(b.xMin(), -50, 1e-3);
  EXPECT_NEAR(b.xMax(), 0, 1e-3);
  EXPECT_NEAR(b.height, 100, 1e-3);

  img->set_fillAmount(2);  // clamped
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  img->set_fillAmount(0);
  engine.Step();
  // An empty fill gives no vertices at all rather than a quad without area.
  EXPECT_EQ(img->canvasMesh()->mesh().vertexCount(), 0);
}

TEST_F(GraphicTest, SlicedImagesKeepTheBordersAtTheirPixelSize) {
  auto* tex = engine->objects().Create<Texture2D>(30, 30);
  auto* sprite =
      engine->objects().Create<Sprite>(tex, Rect(0, 0, 30, 30), Vector2(0.5f, 0.5f), 100.0f, Vector4(10, 10, 10, 10));
  RectTransform* rt = UiRect("Img", {0, 0}, {200, 100});
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->set_sprite(sprite);
  img->set_type(Image::Type::Sliced);
  engine.Step();
  const Mesh& m = img->canvasMesh()->mesh();
  // Nine cells with four vertices each; neighbouring cells do not share corners.
  EXPECT_EQ(m.vertexCount(), 36);
  // The first cell is the bottom-left corner: 10 x 10 showing a third of the texture.
  EXPECT_EQ(m.vertices()[2], Vector3(-90, -40, 0));
  // The border is 10 of the texture's 30 pixels.
  EXPECT_NEAR(m.uv()[2].x, 1.0f / 3, 1e-5);
}

TEST_F(GraphicTest, ARawImageShowsItsUvRect) {
  RectTransform* rt = UiRect("Raw", {0, 0}, {10, 10});
  auto* raw = rt->gameObject()->AddComponent<RawImage>();
  auto* tex = engine->objects().Create<Texture2D>(8, 4);
  raw->set_texture(tex);
  raw->set_uvRect(Rect(0, 0, 0.5f, 1));
  engine.Step();
  EXPECT_EQ(raw->canvasMesh()->mesh().uv()[2], Vector2(0.5f, 1));
  EXPECT_EQ(raw->mainTexture(), tex);
  raw->SetNativeSize();
  // The native size counts only the part shown: half of 8 by all of 4.
  EXPECT_EQ(rt->sizeDelta(), Vector2(4, 4));
}

TEST_F(GraphicTest, ResizingTheRectRemeshesAndDisablingClearsTheRenderer) {
  RectTransform* rt = UiRect("Img", {0, 0}, {100, 50});
  auto* img = rt->gameObject()->AddComponent<Image>();
  engine.Step();
  rt->set_sizeDelta({20, 20});
  engine.Step();
  EXPECT_EQ(img->canvasMesh()->mesh().vertices()[0], Vector3(-10, -10, 0));
  img->set_enabled(false);
  // No frame runs after disabling, so the mesh has to be emptied by the call itself.
  EXPECT_EQ(img->canvasMesh()->mesh().vertexCount(), 0);
}

TEST_F(GraphicTest, GraphicsAreNumberedInDrawOrderWithinTheirCanvas) {
  RectTransform* a = UiRect("A", {0, 0}, {10, 10});
  RectTransform* b = UiRect("B", {0, 0}, {10, 10});
  // Created after B but placed under A. Numbers follow the tree, parent before child and child
  // before the next sibling, so A1 gets 1 and B gets 2.
  RectTransform* a1 = UiRect("A1", {0, 0}, {10, 10}, a);
  auto* ga = a->gameObject()->AddComponent<Image>();
  auto* gb = b->gameObject()->AddComponent<Image>();
  auto* ga1 = a1->gameObject()->AddComponent<Image>();
  engine.Step();
  EXPECT_EQ(ga->depth(), 0);
  EXPECT_EQ(ga1->depth(), 1);
  EXPECT_EQ(gb->depth(), 2);
  gb->set_enabled(false);
  // A disabled graphic loses its number immediately; -1 marks it as not drawn.
  EXPECT_EQ(gb->depth(), -1);
}

TEST_F(GraphicTest, ACustomMaterialReplacesTheDefaultUntilCleared) {
  RectTransform* rt = UiRect("Img", {0, 0}, {10, 10});
  auto* img = rt->gameObject()->AddComponent<Image>();
  auto* gray = engine->objects().Create<Material>(Shader::Find("UI/Default"), "Gray");
  img->set_material(gray);
  engine.Step();
  EXPECT_EQ(img->canvasMesh()->GetMaterial(), gray);
  // Null means the default material again, not no material.
  img->set_material(nullptr);
  engine.Step();
  EXPECT_EQ(img->material(), Graphic::defaultGraphicMaterial());
  EXPECT_EQ(img->canvasMesh()->GetMaterial(), Graphic::defaultGraphicMaterial());
}

}  // namespace
