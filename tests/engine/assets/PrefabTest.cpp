// Prefab payloads that nest deeper than any real one.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestEngine;

namespace {

// Opens every bracket before closing any, so depth 3 gives "[[[]]]": valid JSON whose only oddity
// is its depth.
std::string NestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(PrefabTest, APayloadNestedDeeperThanTheBoundFailsToLoadNamingTheBound) {
  TestEngine engine;
  // The deep array is the "data" of a component, so the node around it is well formed and depth is
  // the one reason to refuse it.
  std::string deep = R"({"name": "Deep", "components": [{"type": "X", "data": )" + NestedArrays(200000) + "}]}";
  AssetBundle* bundle = AssetBundle::LoadFromMemory(asset_fixtures::BundleBytes(
      "deep.assetbundle", {{"deep", "Prefab", deep}, {"fine", "Prefab", R"({"name": "Fine", "data": [[1]]})"}}));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->LoadAsset<Prefab>("deep"), nullptr);
  EXPECT_TRUE(engine.log().Contains(
      "AssetBundle 'deep.assetbundle': cannot load asset 'deep' (Prefab): the payload is not a scene node: nested "
      "deeper than 500 levels"));
  // The refusal costs one asset: the same bundle still loads its other prefab.
  EXPECT_NE(bundle->LoadAsset<Prefab>("fine"), nullptr);
}

TEST(PrefabTest, ANodeBuiltInCodeMayNestAnyDepthAndKeepsItsReferencesInOrder) {
  TestEngine engine;
  nlohmann::json node = {{"name", "Deep"}, {"first", {{"asset", "a"}}}};
  nlohmann::json* at = &node["nest"];
  // Each turn replaces the current null with a one-element array and steps into that element. The
  // pointer stays valid because no enclosing array is changed afterwards.
  for (int i = 0; i < 200000; ++i) {
    *at = nlohmann::json::array({nullptr});
    at = &(*at)[0];
  }
  *at = {{"asset", "b"}};
  node["z"] = {{"asset", "c"}};
  Prefab prefab("deep", std::move(node));
  ASSERT_EQ(prefab.references().size(), 3u);
  // Slots follow the order of appearance: "first", then inside "nest", then "z".
  EXPECT_EQ(prefab.node()["first"]["$slot"], 0);
  // Slot 1 belongs to "b" at the bottom of the nest, so 2 here shows that "b" was found and
  // counted before "z".
  EXPECT_EQ(prefab.node()["z"]["$slot"], 2);
}

}  // namespace
