/*
 * Draws small scenes through CameraRenderer into a FrameBuffer and checks single pixels, covering
 * placement, draw order, culling and perspective. The fixture sets up one camera and one shared
 * sprite; tests add objects, render, and read colours back from the frame. Because an undrawn
 * pixel keeps the black background, a black reading means that nothing covered it.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// A 100 x 100 screen; the orthographic camera sees 10 x 10 world units, so a
// unit is 10 pixels and the origin sits at pixel (50, 50).
class CameraRendererTest : public ::testing::Test {
 protected:
  // The camera sits at z = -10 and looks along +z, so an object with a smaller z is nearer as long
  // as it stays in front of the camera.
  CameraRendererTest() : engine(ui_test::Screen(100, 100)) {
    GameObject* go = GameObject::Create("Cam");
    go->transform()->set_position({0, 0, -10});
    cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();
    texture = std::make_unique<Texture2D>(10, 10);
    // 10 texels at 10 per unit make the sprite one world unit wide, and the middle pivot centres
    // it on its object's position.
    sprite = std::make_unique<Sprite>(texture.get(), Rect(0, 0, 10, 10), Vector2(0.5f, 0.5f), 10.0f);
  }

  SpriteRenderer* AddSprite(const char* name, Vector3 at, Color color) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->set_sprite(sprite.get());
    r->set_color(color);
    return r;
  }

  // Redraws the whole scene and returns one pixel. The full picture stays in frame, so a caller
  // can ignore the result and read other pixels afterwards.
  Color32 Render(int x, int y) {
    frame.Resize(100, 100);
    renderer.Render(*cam, frame, raster);
    return frame.Pixel(x, y);
  }

  // Members are built in this order and destroyed in reverse: engine exists before the constructor
  // body creates the camera object, and sprite goes before the texture it was built from.
  testing_support::TestEngine engine;
  Camera* cam;
  std::unique_ptr<Texture2D> texture;
  std::unique_ptr<Sprite> sprite;
  FrameBuffer frame;
  Rasterizer raster;
  CameraRenderer renderer;
};

TEST_F(CameraRendererTest, ASpriteCoversItsWorldRectangleInPixels) {
  AddSprite("s", {1, 0, 0}, Color::red());
  frame.Resize(100, 100);
  renderer.Render(*cam, frame, raster);
  // One unit wide, centred at x = 1: pixels 55..64 and rows 45..54.
  EXPECT_EQ(frame.Pixel(55, 45), Color32(255, 0, 0, 255));
  EXPECT_EQ(frame.Pixel(64, 54), Color32(255, 0, 0, 255));
  EXPECT_EQ(frame.Pixel(54, 50), Color32(0, 0, 0, 255));
  EXPECT_EQ(frame.Pixel(65, 50), Color32(0, 0, 0, 255));
  // Row 55 is the first one past the sprite, as column 65 is on the right; the covered range
  // includes its start and excludes its end.
  EXPECT_EQ(frame.Pixel(60, 55), Color32(0, 0, 0, 255));
}

TEST_F(CameraRendererTest, SortingLayerThenOrderThenDistanceDecideWhatIsOnTop) {
  struct Case {
    const char* name;
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    bool aOnTop;
  };
  // A layer added here sorts after Default, which lets the second case win with order -5 against
  // 10.
  SortingLayer::Add("RenderTestFront");
  const Case cases[] = {
      {"higher order on top", "Default", 2, 0, "Default", 1, 0, true},
      {"later layer beats a higher order", "RenderTestFront", -5, 0, "Default", 10, 0, true},
      {"same layer and order: nearer on top", "Default", 0, -1, "Default", 0, 1, true},
      {"same layer and order: farther below", "Default", 0, 3, "Default", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRenderer* a = AddSprite("a", {0, 0, c.zA}, Color::red());
    SpriteRenderer* b = AddSprite("b", {0, 0, c.zB}, Color::blue());
    a->set_sortingLayerName(c.layerA);
    a->set_sortingOrder(c.orderA);
    b->set_sortingLayerName(c.layerB);
    b->set_sortingOrder(c.orderB);
    EXPECT_EQ(Render(50, 50), c.aOnTop ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
    // Both sprites are destroyed at once, since each case draws at the same spot and leftovers
    // would cover the next pair.
    Object::DestroyImmediate(a->gameObject());
    Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(CameraRendererTest, LayersOutsideTheCullingMaskAndDisabledRenderersAreNotDrawn) {
  SpriteRenderer* s = AddSprite("s", {0, 0, 0}, Color::red());
  s->gameObject()->set_layer(5);
  // Clears just bit 5, the sprite's layer, and leaves the other layers visible; -1 below sets all
  // the bits again.
  cam->cullingMask = ~(1 << 5);
  EXPECT_EQ(Render(50, 50), Color32(0, 0, 0, 255));
  cam->cullingMask = -1;
  s->set_enabled(false);
  EXPECT_EQ(Render(50, 50), Color32(0, 0, 0, 255));
  s->set_enabled(true);
  EXPECT_EQ(Render(50, 50), Color32(255, 0, 0, 255));
}

TEST_F(CameraRendererTest, APerspectiveCameraShrinksWithDistanceAndCutsWhatIsBehindIt) {
  cam->orthographic = false;
  cam->fieldOfView = 90;  // at distance d the view is 2d units high
  auto mesh = std::make_unique<Mesh>("quad");
  mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  GameObject* go = GameObject::Create("quad");
  go->AddComponent<MeshFilter>()->set_sharedMesh(mesh.get());
  go->AddComponent<MeshRenderer>();
  // Measures the quad by counting white pixels along row 50. The quad is 2 units wide, so at
  // distance 10 it fills 2/20 of 100 pixels, which is 10.
  auto width = [&] {
    Render(0, 0);
    int n = 0;
    for (int x = 0; x < 100; ++x) n += frame.Pixel(x, 50) == Color32(255, 255, 255, 255);
    return n;
  };
  go->transform()->set_position({0, 0, 0});  // distance 10: 2 of 20 units
  EXPECT_EQ(width(), 10);
  go->transform()->set_position({0, 0, 10});  // distance 20: 2 of 40 units
  EXPECT_EQ(width(), 5);
  go->transform()->set_position({0, 0, -20});  // behind the camera
  EXPECT_EQ(width(), 0);
  // Reaching from behind the camera to in front of it: only the front part
  // draws, clipped at the near plane, never mirrored across the screen.
  mesh->SetVertices({{-1, -1, -30}, {1, -1, -30}, {1, -1, 30}, {-1, -1, 30}});
  // The mesh is now a floor one unit below the camera, running from 20 units behind it to 40 in
  // front. A point at depth d lands 50/d pixels below the middle, so a negative depth would flip
  // it into the upper half. The loop therefore expects rows 51 and up to stay black, while row 0,
  // reached at about depth 1, must be covered.
  go->transform()->set_position({0, 0, 0});
  Render(0, 0);
  int above = 0;
  for (int y = 51; y < 100; ++y) above += frame.Pixel(50, y) != Color32(0, 0, 0, 255);
  EXPECT_EQ(above, 0);
  EXPECT_NE(frame.Pixel(50, 0), Color32(0, 0, 0, 255));
}

}  // namespace
