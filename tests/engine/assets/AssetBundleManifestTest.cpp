/*
 * Builds manifests from bundle lists and from JSON, and checks dependency queries, serialisation
 * and refusals. A Bundle is written as name, hash, crc and direct dependencies. Both ways of
 * creating a manifest return null and fill the error text when the input is inconsistent.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <gtest/gtest.h>

using namespace engine;
using Bundle = AssetBundleManifest::Bundle;

namespace {

// Takes the list by value and moves it into Create. A refusal is reported together with its error
// text.
std::unique_ptr<AssetBundleManifest> Make(std::vector<Bundle> bundles) {
  std::string error;
  auto m = AssetBundleManifest::Create("Android", std::move(bundles), &error);
  EXPECT_TRUE(m) << error;
  return m;
}

// Direct dependencies keep the order in which the bundle declares them, so d gives c, b. The full
// set follows the manifest's list instead, so d gives a, b, c. An unknown name gives an empty
// list, the same as a bundle without dependencies.
TEST(AssetBundleManifestTest, AllDependenciesAreDirectAndIndirectInTheManifestsOrder) {
  // e -> d -> {b, c}; c -> a; listed a..e
  auto m =
      Make({{"a", {}, 0, {}}, {"b", {}, 0, {}}, {"c", {}, 0, {"a"}}, {"d", {}, 0, {"c", "b"}}, {"e", {}, 0, {"d"}}});
  EXPECT_EQ(m->GetAllDependencies("e"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(m->GetDirectDependencies("d"), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(m->GetAllDependencies("d"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(m->GetAllDependencies("a").empty());
  EXPECT_TRUE(m->GetAllDependencies("unknown").empty());
  EXPECT_EQ(m->GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// From x the walk goes to y, then z, and back to x, where it has to stop and leave x out. Cycles
// through other bundles are accepted, unlike a bundle that names itself directly.
TEST(AssetBundleManifestTest, CyclesEndAndNeverListTheBundleItself) {
  auto m = Make({{"x", {}, 0, {"y"}}, {"y", {}, 0, {"z"}}, {"z", {}, 0, {"x"}}});
  EXPECT_EQ(m->GetAllDependencies("x"), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(m->GetAllDependencies("z"), (std::vector<std::string>{"x", "y"}));
}

// The crc 4000000000 is above 2147483647, so it would not survive a signed 32-bit conversion.
// Serialising the parsed copy again must give identical text, which also covers bundle b and the
// order of the list.
TEST(AssetBundleManifestTest, JsonRoundTripsHashesCrcsAndDependencies) {
  Bundle a{"a.assetbundle", *Hash128::Parse("ffeeddccbbaa99887766554433221100"), 4000000000u, {"b.assetbundle"}};
  Bundle b{"b.assetbundle", {}, 0, {}};
  auto m = Make({a, b});
  std::string error;
  auto back = AssetBundleManifest::FromJson("Android", m->ToJson(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->GetAssetBundleHash("a.assetbundle"), a.hash);
  EXPECT_EQ(back->GetAssetBundleCrc("a.assetbundle"), 4000000000u);
  EXPECT_EQ(back->GetDirectDependencies("a.assetbundle"), a.dependencies);
  // A missing bundle is reported through an invalid hash, not through an error.
  EXPECT_FALSE(back->GetAssetBundleHash("unknown").isValid());
  EXPECT_EQ(back->ToJson(), m->ToJson());
}

// The rows go from the document's outer shape through single fields to relations between bundles.
// Messages about a named bundle must include that name, and an unlisted dependency is named as
// well.
TEST(AssetBundleManifestTest, InconsistentManifestsAreRefusedWithTheirCause) {
  struct Case {
    std::string json;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"[1]", "the manifest is not a JSON object"},
      {"{", "the manifest is not a JSON object"},
      {R"({"x": 1})", "the manifest has no bundle list"},
      {R"({"bundles": [{"hash": "00"}]})", "a manifest entry has no name"},
      {R"({"bundles": [{"name": "a", "hash": "xyz"}]})", "bundle 'a' has a malformed hash"},
      {R"({"bundles": [{"name": "a", "crc": -1}]})", "bundle 'a' has a malformed crc"},
      {R"({"bundles": [{"name": "a", "dependencies": "b"}]})", "bundle 'a' has a malformed dependency list"},
      {R"({"bundles": [{"name": "a"}, {"name": "a"}]})", "bundle 'a' is listed twice"},
      {R"({"bundles": [{"name": "a", "dependencies": ["a"]}]})", "bundle 'a' depends on itself"},
      {R"({"bundles": [{"name": "a", "dependencies": ["b"]}]})", "bundle 'a' depends on unlisted bundle 'b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Declared inside the loop, so a message left by an earlier row cannot satisfy a later one.
    std::string error;
    EXPECT_FALSE(AssetBundleManifest::FromJson("Android", c.json, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
