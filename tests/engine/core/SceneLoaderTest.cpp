// Scene and prefab files of the wrong shape, out-of-range numbers and deep
// nesting: reported and skipped, never thrown or overflowed.

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using testing_support::TestEngine;

namespace {

// An enum field takes its value from a plain number in the file: 1 is On, and 1e40 has to be
// refused before it is converted.
enum class Mode { Off, On };

// One field for each kind of range check: a full int, a byte with far tighter bounds, and an enum
// read as a number.
class Gauge : public Behaviour {
  ENGINE_TYPE(Gauge)

 public:
  int level = 0;
  uint8_t small = 0;
  Mode mode = Mode::Off;
};

// Stands for any failure midway through a build (out of memory).
class Bomb : public Behaviour {
  ENGINE_TYPE(Bomb)

 public:
  Bomb() { throw std::runtime_error("boom"); }
};

class SceneLoaderTest : public ::testing::Test {
 protected:
  // The member engine is constructed before this body runs, so the classes are registered with an
  // engine already up. gtest builds a fixture for each test, so this runs once per test.
  SceneLoaderTest() {
    ComponentRegistry::Instance()
        .Register<Gauge>()
        .Field("level", &Gauge::level)
        .Field("small", &Gauge::small)
        .Field("mode", &Gauge::mode);
    ComponentRegistry::Instance().Register<Bomb>();
  }
  size_t ObjectCount() { return engine->scenes().activeScene().GetRootGameObjects().size(); }
  TestEngine engine;
};

TEST_F(SceneLoaderTest, FieldsOfTheWrongTypeAreReportedWithTheirPathAndIgnored) {
  struct Case {
    const char* node;
    const char* warning;
  };
  // Each warning starts with where the bad value sits: the object's name, then the part of it, as
  // in "A components[0]". An object whose own name is unusable shows as <object>. Layer 1e40 fails
  // as a kind of value, while 99 is a proper number that fails the range check.
  const Case cases[] = {
      {R"({"name": 5})", "<object>: 'name' is a number, not a string (ignored)"},
      {R"({"name": "A", "active": "yes"})", "A: 'active' is a string, not a bool (ignored)"},
      {R"({"name": "A", "tag": [1]})", "A: 'tag' is an array, not a string (ignored)"},
      {R"({"name": "A", "layer": 1e40})", "A: 'layer' is a number, not a layer name or number (ignored)"},
      {R"({"name": "A", "layer": 99})", "A: layer 99 is out of range (ignored)"},
      {R"({"name": "A", "transform": 3})", "A: 'transform' is a number, not an object (ignored)"},
      {R"({"name": "A", "transform": {"type": 7}})", "A transform: 'type' is a number, not a string (ignored)"},
      {R"({"name": "A", "components": {"type": "Gauge"}})", "A: 'components' is an object, not an array (ignored)"},
      {R"({"name": "A", "components": [5, {"type": "Gauge"}]})", "A components[0]: is a number, not an object"},
      {R"({"name": "A", "components": [{"type": 1}]})", "A components[0]: 'type' is a number, not a string"},
      {R"({"name": "A", "components": [{"enabled": true}]})", "A components[0]: 'type' is missing, not a string"},
      {R"({"name": "A", "components": [{"type": "Gauge", "enabled": 1}]})",
       "A components[0]: 'enabled' is a number, not a bool (ignored)"},
      {R"({"name": "A", "children": "B"})", "A: 'children' is a string, not an array (ignored)"},
      {R"({"name": "A", "children": [null, {"name": 2}]})", "A children[0]: is null, not an object (skipped)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    std::string warnings;
    GameObject* go = nullptr;
    // A bad field must cost only that field, so even these nodes have to yield an object.
    ASSERT_NO_THROW(go = SceneLoader::Instantiate(nlohmann::json::parse(c.node), nullptr, &warnings));
    ASSERT_NE(go, nullptr);
    // Holds for the "active": "yes" case too: the ignored value leaves the default, active.
    EXPECT_TRUE(go->activeSelf());
    // A substring search, since one node may give several warnings: the last case also has a child
    // with a bad name.
    EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    // Removed at once so that no object is left over for the next case.
    Object::DestroyImmediate(go);
  }
}

TEST_F(SceneLoaderTest, IntegerFieldsOutOfTheirRangeAreBadValuesAndFractionsTruncate) {
  struct Case {
    const char* field;
    const char* value;
    bool accepted;
  };
  // Values sit on both sides of each limit. An int ends at 2147483647, so 2147483648 is refused,
  // and -2147483648 is the lowest accepted. For the byte, 255.5 truncates to 255 and fits, while
  // 256 does not. The last value is the largest unsigned 64-bit number, which a bare cast would
  // turn into -1.
  const Case cases[] = {
      {"level", "1e40", false},
      {"level", "-1e40", false},
      {"level", "2147483648", false},
      {"level", "-2147483649", false},
      {"level", "NaN", false},
      {"level", "2.9", true},
      {"level", "-2147483648", true},
      {"small", "256", false},
      {"small", "-1", false},
      {"small", "255.5", true},
      {"mode", "1e40", false},
      {"mode", "1", true},
      {"level", "18446744073709551615", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    // The text is joined by hand so that the parser sees the number exactly as written in the
    // table, for example "small": 256.
    std::string text =
        std::string(R"({"name": "G", "components": [{"type": "Gauge", ")") + c.field + "\": " + c.value + "}]}";
    // With false as the third argument, bad text gives a discarded value instead of an exception.
    // JSON has no NaN, so that case lands in the branch below and gets its node built in code.
    nlohmann::json node = nlohmann::json::parse(text, nullptr, false);
    if (node.is_discarded()) node = {{"name", "G"}, {"components", {{{"type", "Gauge"}, {c.field, NAN}}}}};
    std::string warnings;
    GameObject* go = SceneLoader::Instantiate(node, nullptr, &warnings);
    ASSERT_NE(go, nullptr);
    // Checks both directions at once: a refused value must be reported, and an accepted one must
    // not be.
    EXPECT_EQ(warnings.find("bad value for Gauge." + std::string(c.field)) == std::string::npos, c.accepted)
        << warnings;
    Object::DestroyImmediate(go);
  }
  std::string warnings;
  // The table only looked at warnings; this looks at what is stored. Truncation goes toward zero,
  // so -2.9 gives -2 and not -3.
  GameObject* go = SceneLoader::Instantiate(
      nlohmann::json::parse(R"({"components": [{"type": "Gauge", "level": -2.9, "small": 255.5}]})"), nullptr,
      &warnings);
  EXPECT_EQ(go->GetComponent<Gauge>()->level, -2);
  EXPECT_EQ(go->GetComponent<Gauge>()->small, 255);
}

TEST_F(SceneLoaderTest, ABuildThatFailsMidwayLeavesNothingBehind) {
  GameObject* parent = GameObject::Create("Parent");
  std::string warnings;
  // The exception comes from a grandchild: A is the root of the build, B its child, and Bomb
  // throws on B. Undoing must therefore take out the whole new tree, while Parent, which existed
  // before the call, stays and has no children.
  GameObject* go = SceneLoader::Instantiate(
      nlohmann::json::parse(R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Bomb"}]}]})"),
      parent->transform(), &warnings);
  EXPECT_EQ(go, nullptr);
  EXPECT_EQ(parent->transform()->childCount(), 0);
  EXPECT_EQ(GameObject::Find("Parent/A"), nullptr);
  // The text of the exception ends up in the warning, so the cause isn't lost when it is caught.
  EXPECT_NE(warnings.find("the build failed and was undone: boom"), std::string::npos) << warnings;
}

// {"name": "n", "children": [{"name": "n", "children": [...]}]} nested depth times.
std::string NestedChildren(int depth) {
  std::string text;
  // Each step opens an object and an array, so depth counts two JSON levels and 50000 gives about
  // 100000.
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  text += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

TEST_F(SceneLoaderTest, ASceneFileNested50000DeepFailsNamingTheBoundAndLeavesTheOldScene) {
  std::string deep = R"({"name": "Deep", "objects": [)" + NestedChildren(50000) + "]}";
  engine->scenes().SetBuildScenes({{"Deep", [deep] { return std::optional<std::string>(deep); }}});
  GameObject::Create("Survivor");
  // The file has to be refused before the active scene is torn down, or Survivor would be gone.
  EXPECT_FALSE(engine->scenes().LoadSceneNow(0));
  EXPECT_NE(GameObject::Find("Survivor"), nullptr);
  EXPECT_TRUE(engine.log().Contains("Scene 'Deep' couldn't be loaded: its file is nested deeper than 500 levels"));
}

TEST_F(SceneLoaderTest, ATreeBuiltInCodeDeeperThanTheBoundKeepsItsUpperLevels) {
  // Built without the parser (which would refuse it), as code may hand it over.
  nlohmann::json root = {{"name", "top"}};
  // Points at the innermost object so far. Each array gets its single element before the pointer
  // moves into it and is not grown later, so the pointer stays valid.
  nlohmann::json* at = &root;
  for (int i = 0; i < 50000; ++i) {
    (*at)["children"] = nlohmann::json::array({{{"name", "n"}}});
    at = &(*at)["children"][0];
  }
  std::string warnings;
  GameObject* go = SceneLoader::Instantiate(root, nullptr, &warnings);
  ASSERT_NE(go, nullptr);
  EXPECT_NE(warnings.find("children nested deeper than 500 levels (skipped)"), std::string::npos);
  int depth = 0;
  // Counts the steps down from the top, not the objects: a chain of kMaxDepth objects has
  // kMaxDepth - 1 steps, so 500 levels give 499.
  for (Transform* t = go->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
  EXPECT_EQ(depth, SceneLoader::kMaxDepth - 1);
}

TEST_F(SceneLoaderTest, ParseAcceptsNestingUpToTheBound) {
  std::string error;
  // Exactly kMaxDepth arrays inside each other, the deepest text still accepted; one more pair of
  // brackets below crosses the bound.
  std::string ok(SceneLoader::kMaxDepth, '[');
  ok += std::string(SceneLoader::kMaxDepth, ']');
  EXPECT_FALSE(SceneLoader::Parse(ok, &error).is_discarded()) << error;
  std::string over = "[" + ok + "]";
  EXPECT_TRUE(SceneLoader::Parse(over, &error).is_discarded());
  EXPECT_EQ(error, "nested deeper than 500 levels");
  // Shallow but unfinished text must report a syntax error, not the depth message left in error by
  // the call before.
  EXPECT_TRUE(SceneLoader::Parse("{", &error).is_discarded());
  EXPECT_EQ(error, "not valid JSON");
}

}  // namespace
