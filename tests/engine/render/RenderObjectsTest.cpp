/*
 * Checks the objects that describe what is to be drawn: meshes, shaders, materials, textures and
 * sprites on their own, then renderer components attached to game objects. The first group is
 * built directly and needs no engine. The second uses the RendererTest fixture, which gives each
 * test a TestEngine, because components live on game objects and destruction waits for an engine
 * step. The recurring theme is ownership: what is shared between users, what is copied, and what
 * remains after a refused call or a destroyed owner.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestEngine;

namespace {

// With three vertices the valid indices are 0 to 2. Two UVs, an index of 3 and a list that is no
// multiple of three are each refused through the return value.
TEST(MeshTest, ArraysMustMatchTheVerticesAndIndicesStayInRange) {
  Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(mesh.SetColors(std::vector<Color32>(3, Color32(1, 2, 3, 4))));
  EXPECT_FALSE(mesh.SetUVs(std::vector<Vector2>(2)));
  EXPECT_TRUE(mesh.SetTriangles({0, 1, 2}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 3}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1}));
  // The refused calls left the last valid list in place.
  EXPECT_EQ(mesh.triangles().size(), 3u);
  // Shrinking to one vertex drops the triangles, so stored indices can never point past the vertex
  // array.
  mesh.SetVertices({{0, 0, 0}});  // the old triangles no longer fit
  EXPECT_TRUE(mesh.triangles().empty());
  mesh.Clear();
  EXPECT_EQ(mesh.vertexCount(), 0);
}

// Comparing the pointers shows that Find hands out one shared shader per name instead of building
// a new one. An unknown name gives null, so callers have to test the result.
TEST(ShaderTest, BuiltInShadersAreFoundByNameAndAreShared) {
  Shader* a = Shader::Find("Sprites/Default");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "Sprites/Default");
  EXPECT_EQ(Shader::Find("Sprites/Default"), a);
  EXPECT_NE(Shader::Find("Unlit/Transparent"), nullptr);
  EXPECT_EQ(Shader::Find("No/Such"), nullptr);
}

// A copy refers to the same shader and texture but has its own property values: writing 9 to the
// copy leaves the 3 in the source.
TEST(MaterialTest, PropertiesAreNamedAndCopiesAreIndependent) {
  Material m(Shader::Find("Unlit/Transparent"), "Gray");
  auto tex = std::make_unique<Texture2D>(2, 2);
  m.set_mainTexture(tex.get());
  m.SetFloat("_MinX", 3);
  EXPECT_EQ(m.color(), Color::white());
  // The main texture is an ordinary property, reachable under the name _MainTex as well.
  EXPECT_EQ(m.GetTexture("_MainTex"), tex.get());
  Material copy(m, "");
  EXPECT_EQ(copy.name(), "Gray");
  copy.SetFloat("_MinX", 9);
  EXPECT_FLOAT_EQ(m.GetFloat("_MinX"), 3);
  EXPECT_FLOAT_EQ(copy.GetFloat("_MinX"), 9);
  EXPECT_EQ(copy.shader(), m.shader());
  EXPECT_EQ(copy.mainTexture(), tex.get());
}

// Pixel (x, y) is element y * width + x with row 0 at the bottom, so (1, 0) is the second entry
// and (0, 1) the third. The low alpha values in the data would expose a PNG path that multiplies
// colour by alpha, since that cannot be undone exactly.
TEST(TextureTest, PixelsAreStoredBottomUpAndSurviveAPngRoundTrip) {
  std::vector<Color32> px = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {1, 2, 3, 4}};
  Texture2D tex(2, 2, px, "t");
  EXPECT_EQ(tex.formatName(), "RGBA32");
  EXPECT_EQ(tex.GetPixel32(1, 0), Color32(0, 255, 0, 255));
  EXPECT_EQ(tex.GetPixel32(0, 1), Color32(0, 0, 255, 128));
  EXPECT_EQ(tex.GetPixel32(9, 9), Color32(1, 2, 3, 4));  // clamped
  std::vector<uint8_t> png = tex.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  // Starts as 1x1 to show that loading takes the size from the image.
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 2);
  EXPECT_EQ(back.GetPixels32(), px);
  std::vector<uint8_t> junk = {1, 2, 3};
  // A failed load keeps the picture that was there before.
  EXPECT_FALSE(back.LoadImage(junk));
  EXPECT_EQ(back.width(), 2);
  // Three pixels cannot fill 2x2, so the texture comes up white instead of partly filled.
  Texture2D wrong(2, 2, std::vector<Color32>(3));
  EXPECT_EQ(wrong.GetPixel32(0, 0), Color32(255, 255, 255, 255));
}

// Constructing one only records its description. Create allocates 4 * 2 = 8 pixels and Release
// gives them up again.
TEST(TextureTest, ARenderTextureHasStorageOnlyWhileCreated) {
  RenderTexture rt(4, 2, 24);
  EXPECT_FALSE(rt.IsCreated());
  EXPECT_TRUE(rt.Create());
  EXPECT_EQ(rt.pixels().size(), 8u);
  rt.Release();
  EXPECT_FALSE(rt.IsCreated());
  EXPECT_TRUE(rt.pixels().empty());
}

// The UVs are the rect divided by the texture size: 50 / 200 and 25 / 100 for the lower corner,
// 150 / 200 and 75 / 100 for the upper. The pivot goes in as a fraction of the rect and comes out
// in pixels, 0.5 * 100 = 50. World size is pixels over pixels per unit, 100 / 50 by 50 / 50.
TEST(SpriteTest, OuterCoordinatesAndPivotComeFromTheRect) {
  Texture2D tex(200, 100);
  Sprite s(&tex, Rect(50, 25, 100, 50), {0.5f, 0}, 50.0f, {4, 3, 2, 1});
  EXPECT_EQ(s.outerUV(), Vector4(0.25f, 0.25f, 0.75f, 0.75f));
  EXPECT_EQ(s.pivot(), Vector2(50, 0));
  EXPECT_EQ(s.worldSize(), Vector2(2, 1));
  EXPECT_EQ(s.border(), Vector4(4, 3, 2, 1));
}

// The framework builds a new fixture for each test, so objects and settings of one test do not
// reach the next.
class RendererTest : public ::testing::Test {
 protected:
  TestEngine engine;
};

TEST_F(RendererTest, SortingLayersAreByNameAndUnknownNamesAreAdded) {
  GameObject* go = GameObject::Create("Fx");
  auto* r = go->AddComponent<MeshRenderer>();
  EXPECT_EQ(r->sortingLayerName(), "Default");
  // Setting a layer by a name not seen before registers it, so its ID can be turned back into the
  // name.
  r->set_sortingLayerName("Effect");
  EXPECT_EQ(r->sortingLayerName(), "Effect");
  EXPECT_EQ(SortingLayer::IDToName(r->sortingLayerID()), "Effect");
  r->set_sortingOrder(7);
  EXPECT_EQ(r->sortingOrder(), 7);
}

// The first call to material() clones the shared material, and later calls return that same clone.
// Code that only wants to read should use sharedMaterial(), which makes no copy; the other
// renderer still points at the original.
TEST_F(RendererTest, AskingForTheMaterialMakesAPerRendererCopyFreedWithTheRenderer) {
  auto* shared = engine->objects().Create<Material>(Shader::Find("Sprites/Default"), "Shared");
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->set_sharedMaterial(shared);
  rb->set_sharedMaterial(shared);
  Material* own = ra->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name(), "Shared (Instance)");
  EXPECT_EQ(ra->material(), own);
  EXPECT_EQ(rb->sharedMaterial(), shared);
  // A Ref turns false once its object is gone, so the test can ask about the material afterwards
  // without touching freed memory.
  Ref<Material> handle(own);
  Object::Destroy(a);
  // Destroy only marks the object; the step carries it out and frees the renderer's own material
  // with it. The shared one survives because no renderer owns it.
  engine.Step();
  EXPECT_FALSE(handle);
  EXPECT_TRUE(Ref<Material>(shared));
}

TEST_F(RendererTest, PropertyBlocksAndShadowFlagsBelongToTheRenderer) {
  GameObject* go = GameObject::Create("Fx");
  auto* r = go->AddComponent<MeshRenderer>();
  MaterialPropertyBlock block;
  block.SetFloat("_MinX", 1.5f);
  r->SetPropertyBlock(block);
  // Reads the values back through a second block, so the result comes from the renderer and not
  // from the block that was passed in.
  MaterialPropertyBlock out;
  r->GetPropertyBlock(out);
  EXPECT_FLOAT_EQ(out.GetFloat("_MinX"), 1.5f);
  EXPECT_TRUE(r->HasPropertyBlock());
  r->shadowCastingMode = ShadowCastingMode::Off;
  r->receiveShadows = false;
  EXPECT_EQ(r->shadowCastingMode, ShadowCastingMode::Off);
  auto* filter = go->AddComponent<MeshFilter>();
  EXPECT_EQ(filter->sharedMesh(), nullptr);
  // A filter starts without a mesh. Asking for mesh() creates one and stores it, so sharedMesh()
  // returns it from then on.
  Mesh* m = filter->mesh();
  EXPECT_EQ(filter->sharedMesh(), m);
  // The filter was added after the renderer, so the lookup must not depend on the order in which
  // the components were added.
  EXPECT_EQ(r->filter(), filter);
}

// No material is assigned here; the component has to supply one itself.
TEST_F(RendererTest, ASpriteRendererDrawsWithTheSpriteMaterialByDefault) {
  GameObject* go = GameObject::Create("Bg");
  auto* sr = go->AddComponent<SpriteRenderer>();
  ASSERT_NE(sr->sharedMaterial(), nullptr);
  EXPECT_EQ(sr->sharedMaterial()->shader()->name(), "Sprites/Default");
  EXPECT_EQ(sr->color(), Color::white());
}

}  // namespace
