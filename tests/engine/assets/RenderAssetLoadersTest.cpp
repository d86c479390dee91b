// Textures, sprites, materials and shaders loaded from bundles.

#include "engine/assets/AssetBundle.h"
#include "engine/render/Material.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using asset_fixtures::BundleBytes;
using testing_support::TestEngine;

namespace {

// Fills a w by h image with one colour and returns the PNG bytes as a string, the form in which
// bundle fixtures take every payload.
std::string Png(int w, int h, Color32 c) {
  std::vector<uint8_t> bytes = PngCodec::Encode(w, h, std::vector<Color32>(static_cast<size_t>(w * h), c));
  return std::string(bytes.begin(), bytes.end());
}

class RenderAssetLoadersTest : public ::testing::Test {
 protected:
  // A failed load is recorded but null is still returned, because a fatal ASSERT needs a function
  // returning void. Tests must check the result before using it.
  AssetBundle* Open(const std::string& name, const std::vector<asset_fixtures::Item>& items) {
    AssetBundle* b = AssetBundle::LoadFromMemory(BundleBytes(name, items));
    EXPECT_NE(b, nullptr);
    return b;
  }
  TestEngine engine;
};

TEST_F(RenderAssetLoadersTest, RenderKindsLoadFromTheirPayloads) {
  // The atlas sits in a bundle of its own, so the material and the sprite reach it by bundle name,
  // while "StencilShader" names no bundle and is found in the one that refers to it.
  AssetBundle* art = Open("art.assetbundle", {{"atlas", "Texture2D", Png(8, 4, Color32(10, 20, 30, 255))}});
  AssetBundle* mats =
      Open("sharemats.assetbundle",
           {{"Gray", "Material",
             R"({"shader": "UI/Default", "keywords": ["GRAY"], "floats": {"_Amount": 0.5}, "color": [0.5, 0.5, 0.5, 1],
            "textures": {"_MainTex": {"asset": "atlas", "bundle": "art.assetbundle"}}})"},
            {"Stencil", "Material", R"({"shader": {"asset": "StencilShader"}, "renderQueue": 3100})"},
            {"StencilShader", "Shader", R"({"shader": "Hidden/Stencil"})"},
            {"icon", "Sprite",
             R"({"texture": {"asset": "atlas", "bundle": "art.assetbundle"}, "rect": [0, 0, 4, 4], "pivot": [0, 1],
            "pixelsPerUnit": 50, "border": [1, 1, 1, 1]})"}});
  ASSERT_TRUE(art && mats);

  Texture2D* atlas = art->LoadAsset<Texture2D>("atlas");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->width(), 8);
  EXPECT_EQ(atlas->height(), 4);
  EXPECT_EQ(atlas->GetPixel32(3, 2), Color32(10, 20, 30, 255));
  // Asking for the base type finds the same asset and gives the same object, not a second copy.
  EXPECT_EQ(art->LoadAsset<Texture>("atlas"), atlas);

  Material* gray = mats->LoadAsset<Material>("Gray");
  ASSERT_NE(gray, nullptr);
  EXPECT_EQ(gray->shader(), Shader::Find("UI/Default"));
  EXPECT_TRUE(gray->IsKeywordEnabled("GRAY"));
  EXPECT_FLOAT_EQ(gray->GetFloat("_Amount"), 0.5f);
  EXPECT_FLOAT_EQ(gray->color().r, 0.5f);
  // Comparing pointers shows that the reference across bundles resolved to the atlas loaded above.
  EXPECT_EQ(gray->mainTexture(), atlas);

  Material* stencil = mats->LoadAsset<Material>("Stencil");
  ASSERT_NE(stencil, nullptr);
  ASSERT_NE(stencil->shader(), nullptr);
  // The shader goes by its asset name here, not by the "Hidden/Stencil" written in its payload.
  EXPECT_EQ(stencil->shader()->name(), "StencilShader");
  EXPECT_EQ(stencil->shader(), mats->LoadAsset<Shader>("StencilShader"));
  EXPECT_EQ(stencil->renderQueue, 3100);

  Sprite* icon = mats->LoadAsset<Sprite>("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->texture(), atlas);
  EXPECT_FLOAT_EQ(icon->rect().width, 4.0f);
  // The pivot stays a fraction of the rect: in pixels the top of this 4-high rect would read 4,
  // not 1.
  EXPECT_FLOAT_EQ(icon->normalizedPivot().y, 1.0f);
  EXPECT_FLOAT_EQ(icon->pixelsPerUnit(), 50.0f);
  EXPECT_FLOAT_EQ(icon->border().x, 1.0f);
}

TEST_F(RenderAssetLoadersTest, DamagedRenderPayloadsFailTheirOwnLoadOnly) {
  // Each payload becomes asset "x" and must fail by itself. The sprite rect that is 99 wide, for
  // example, is well formed but reaches past the 2 by 2 texture it names.
  struct Case {
    const char* kind;
    std::string payload;
  } cases[] = {
      {"Texture2D", "not a png"},
      {"Texture2D", Png(2, 2, Color32(1, 2, 3, 4)).substr(0, 20)},
      {"Material", "[1, 2]"},
      {"Material", R"({"shader": "No/Such"})"},
      {"Material", R"({"shader": "UI/Default", "floats": {"x": "one"}})"},
      {"Material", R"({"shader": "UI/Default", "color": [1, 2]})"},
      {"Material", R"({"shader": "UI/Default", "textures": {"_MainTex": {"asset": "missing"}}})"},
      {"Sprite", R"({"texture": {"asset": "tex"}, "rect": [0, 0, 99, 1]})"},
      {"Sprite", R"({"texture": {"asset": "none"}})"},
      {"Sprite", R"({"texture": {"asset": "tex"}, "pixelsPerUnit": 0})"},
      {"Shader", R"({"shader": 3})"},
      {"Shader", "{"},
      // Deeper than any real payload: refused while parsing, not copied.
      {"Material", R"({"shader": "UI/Default", "color": )" + std::string(200000, '[') + std::string(200000, ']') + "}"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters because the last payload holds 400000 brackets, which would flood a
    // failure message.
    SCOPED_TRACE(std::string(c.kind) + " " + c.payload.substr(0, 40));
    // The good texture "tex" is what the sprite cases refer to, and it also proves below that the
    // rest of the bundle still loads.
    AssetBundle* b =
        Open("bad.assetbundle", {{"tex", "Texture2D", Png(2, 2, Color32(1, 2, 3, 4))}, {"x", c.kind, c.payload}});
    ASSERT_NE(b, nullptr);
    // The untyped load lets one loop cover all kinds.
    EXPECT_EQ(b->LoadAsset("x"), nullptr);
    EXPECT_NE(b->LoadAsset<Texture2D>("tex"), nullptr);
    // The next turn opens a bundle of the same name, so this one goes first, along with its loaded
    // assets.
    b->Unload(true);
  }
}

}  // namespace
