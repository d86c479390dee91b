/*
 * Loads small scenes from JSON strings through the scene manager and checks the objects that
 * result, how they are found, and how long they live. The fixture registers Probe and then offers
 * two build scenes, Boot at index 0 and Second at index 1, which tests load by index or by name.
 * LoadSceneNow loads at once and returns whether it worked, while LoadScene waits until the engine
 * is stepped. Probe writes down its fields in Awake, so a test can tell values set before Awake
 * from values set later.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestEngine;

namespace {

// A component whose fields are set from scene files; remembers what Awake saw.
class Probe : public Behaviour {
  ENGINE_TYPE(Probe)

 public:
  int count = 0;
  std::string label;
  Color tint;
  GameObject* target = nullptr;
  std::string seenInAwake;
  // Registered in place of the field itself, so loading covers values that go through a setter as
  // well as those written straight to a member.
  void set_count(int c) { count = c; }
  // Joins label, count and the target's name with slashes, with "-" for no target: "hi/7/Windows"
  // for the Boot scene.
  void Awake() override { seenInAwake = label + "/" + std::to_string(count) + "/" + (target ? target->name() : "-"); }
};

void RegisterProbe() {
  ComponentRegistry::Instance()
      .Register<Probe>()
      .Field("count", &Probe::set_count)
      .Field("label", &Probe::label)
      .Field("tint", &Probe::tint)
      .Field("target", &Probe::target);
}

// Holds one example of each thing the tests look at: a nested path, a tag, a layer given by name,
// an inactive object with a Probe, a reference by path to an object in another tree, and a
// component class that isn't registered.
const char* kBoot = R"({
  "name": "Boot",
  "objects": [
    {"name": "Canvas", "tag": "Canvas", "layer": "UI", "children": [
      {"name": "Windows", "tag": "Windows", "children": [
        {"name": "Hidden", "active": false, "components": [{"type": "Probe", "count": 3}]}
      ]}
    ]},
    {"name": "Boot", "components": [
      {"type": "Probe", "count": 7, "label": "hi", "tint": "#FF000080", "target": {"ref": "Canvas/Windows"}},
      {"type": "NoSuchThing"}
    ]}
  ]
})";

const char* kSecond = R"({"name": "Second", "objects": [{"name": "Fresh"}]})";

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    RegisterProbe();
    // Each scene is a name and a function that returns its text; an empty optional means there is
    // no file. The position in the list is the build index.
    engine->scenes().SetBuildScenes({{"Boot", [] { return std::optional<std::string>(kBoot); }},
                                     {"Second", [] { return std::optional<std::string>(kSecond); }}});
  }
  TestEngine engine;
};

TEST_F(SceneTest, FieldsAndReferencesAreSetBeforeAwake) {
  ASSERT_TRUE(engine->scenes().LoadSceneNow(0));
  GameObject* boot = GameObject::Find("Boot");
  ASSERT_NE(boot, nullptr);
  Probe* probe = boot->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // Taken from the string Awake wrote, not from the fields as they are now: a reference resolved
  // after Awake would show here as "hi/7/-".
  EXPECT_EQ(probe->seenInAwake, "hi/7/Windows");
  // The last pair of hex digits is alpha: 80 is 128 of 255.
  EXPECT_EQ(probe->tint, Color32(255, 0, 0, 128).ToColor());
  // A component of unknown class keeps its place in the list and does not stop the rest of the
  // object from loading.
  EXPECT_EQ(boot->ComponentList(), "Transform,Probe,<missing>");
  EXPECT_TRUE(engine.log().ContainsPrefix("Scene 'Boot': Boot: the component class 'NoSuchThing' is missing"));
}

TEST_F(SceneTest, LookupsByNamePathAndTagFindOnlyActiveObjects) {
  ASSERT_TRUE(engine->scenes().LoadSceneNow(0));
  GameObject* windows = GameObject::Find("Canvas/Windows");
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(GameObject::Find("/Canvas/Windows"), windows);
  EXPECT_EQ(GameObject::Find("Windows"), windows);
  EXPECT_EQ(GameObject::FindWithTag("Windows"), windows);
  EXPECT_EQ(GameObject::Find("Canvas")->layer(), LayerMask::NameToLayer("UI"));
  // An inactive object is hidden from the global lookup both by its name and by its full path.
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("Canvas/Windows/Hidden"), nullptr);
  // Searching from a known parent does reach inactive children, which is how the test gets hold of
  // Hidden.
  Transform* hidden = windows->transform()->Find("Hidden");
  ASSERT_NE(hidden, nullptr);
  Probe* probe = hidden->GetComponent<Probe>();
  // The component exists with its object inactive, but its Awake has not run.
  EXPECT_FALSE(probe->awoken());
  EXPECT_EQ(windows->GetComponentInChildren<Probe>(), nullptr);
  // Passing true includes inactive objects; without it the same search finds nothing.
  EXPECT_EQ(windows->GetComponentInChildren<Probe>(true), probe);
}

TEST_F(SceneTest, LoadingASceneDestroysAllButSurvivingObjects) {
  ASSERT_TRUE(engine->scenes().LoadSceneNow(0));
  GameObject* keep = GameObject::Create("Keeper");
  engine->scenes().DontDestroyOnLoad(keep);
  // A Ref tests false once its object is destroyed, so it can be checked after the load, when a
  // raw pointer would dangle.
  Ref<GameObject> canvas(GameObject::Find("Canvas"));
  int loaded = 0;
  // The handler captures loaded by reference and counts calls, so a load announced twice would
  // fail the test.
  engine->scenes().AddSceneLoaded([&](Scene& s, LoadSceneMode) {
    EXPECT_EQ(s.name(), "Second");
    ++loaded;
  });
  engine->scenes().LoadScene("Second");
  EXPECT_TRUE(canvas);  // requested loads wait for the end of the frame
  engine.Step();
  EXPECT_FALSE(canvas);
  EXPECT_EQ(loaded, 1);
  EXPECT_NE(GameObject::Find("Fresh"), nullptr);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_EQ(engine->scenes().activeScene().buildIndex(), 1);
}

TEST_F(SceneTest, ReloadingTheFirstSceneBuildsFreshObjects) {
  ASSERT_TRUE(engine->scenes().LoadSceneNow(0));
  // The old and new objects have the same name, so Find alone could not show that the old one was
  // replaced; the Ref can.
  Ref<GameObject> first(GameObject::Find("Boot"));
  engine->scenes().LoadScene(0);
  engine.Step();
  EXPECT_FALSE(first);
  GameObject* again = GameObject::Find("Boot");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetComponent<Probe>()->count, 7);
}

TEST_F(SceneTest, BrokenOrMissingSceneFilesLeaveTheOldSceneInPlace) {
  // Replaces the fixture's scenes: index 0 has text that won't parse, index 1 has no text, and
  // index 5, tried below, is past the end of the list.
  engine->scenes().SetBuildScenes({{"Bad", [] { return std::optional<std::string>("{not json"); }},
                                   {"Gone", [] { return std::optional<std::string>(); }}});
  GameObject::Create("Survivor");
  EXPECT_FALSE(engine->scenes().LoadSceneNow(0));
  EXPECT_FALSE(engine->scenes().LoadSceneNow(1));
  EXPECT_FALSE(engine->scenes().LoadSceneNow(5));
  EXPECT_NE(GameObject::Find("Survivor"), nullptr);
  EXPECT_TRUE(engine.log().Contains("Scene 'Bad' couldn't be loaded: its file is not valid JSON"));
}

TEST_F(SceneTest, PrefabsInstantiateUnderAParentWithBadValuesReported) {
  GameObject* parent = GameObject::Create("Parent");
  nlohmann::json prefab = nlohmann::json::parse(
      R"({"name": "Item", "transform": {"localPosition": [1, 2, 3]},
          "components": [{"type": "Probe", "count": "oops", "label": "ok", "bogus": 1}]})");
  // The bad count and the unknown field are each reported, and neither stops the fields around
  // them: label comes after count and is still set.
  std::string warnings;
  GameObject* item = SceneLoader::Instantiate(prefab, parent->transform(), &warnings);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->transform()->parent(), parent->transform());
  EXPECT_EQ(item->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(item->GetComponent<Probe>()->label, "ok");
  // The parent is active, so Awake has run by the time Instantiate returns.
  EXPECT_TRUE(item->GetComponent<Probe>()->awoken());
  EXPECT_NE(warnings.find("bad value for Probe.count"), std::string::npos);
  EXPECT_NE(warnings.find("Probe has no field 'bogus'"), std::string::npos);
}

}  // namespace
