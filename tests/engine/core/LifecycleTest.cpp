/*
 * Checks the order in which components get their lifecycle calls, from Awake to OnDestroy, by
 * comparing a written record with the exact sequence expected. Recorder components append to the
 * list g_events points at, which the fixture sets to its own vector for the length of a test.
 * Tests build objects, drive frames with Step, and clear the list when the set-up calls would
 * clutter the comparison. Variants of Recorder throw or destroy other objects from inside a hook,
 * to show that the remaining components still get their calls.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// Null outside a running test; Recorder then drops its events instead of writing through the
// pointer.
std::vector<std::string>* g_events = nullptr;

// Records every lifecycle call as "name:Hook".
class Recorder : public Behaviour {
 public:
  std::string tag = "r";
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override { Add("Update"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnApplicationPause(bool p) override { Add(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Add(f ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Add("Quit"); }

 private:
  void Add(const char* hook) {
    if (g_events) g_events->push_back(tag + ":" + hook);
  }
};

class Quiet : public Behaviour {};

// Records like Recorder, then throws once from the hook named by g_throwIn.
std::string g_throwIn;
// Each override records first and throws second, so the event list is the same whether or not the
// hook throws.
class Thrower : public Recorder {
  ENGINE_TYPE(Thrower)

 public:
  Thrower() { tag = "bad"; }
  void Awake() override { Recorder::Awake(), Throw("Awake"); }
  void OnEnable() override { Recorder::OnEnable(), Throw("OnEnable"); }
  void Start() override { Recorder::Start(), Throw("Start"); }
  void Update() override { Recorder::Update(), Throw("Update"); }
  void LateUpdate() override { Recorder::LateUpdate(), Throw("LateUpdate"); }
  void OnDisable() override { Recorder::OnDisable(), Throw("OnDisable"); }
  void OnDestroy() override { Recorder::OnDestroy(), Throw("OnDestroy"); }
  void OnApplicationPause(bool p) override { Recorder::OnApplicationPause(p), Throw("OnApplicationPause"); }
  void OnApplicationFocus(bool f) override { Recorder::OnApplicationFocus(f), Throw("OnApplicationFocus"); }
  void OnApplicationQuit() override { Recorder::OnApplicationQuit(), Throw("OnApplicationQuit"); }

 private:
  void Throw(const std::string& hook) {
    // Hooks are matched by full method name, such as "OnApplicationPause", not by the short word
    // Recorder logs, such as "Pause". An empty g_throwIn matches none of them.
    if (hook != g_throwIn || thrown_) return;
    // Set before the throw, since nothing after it runs. In a two-frame run Update therefore
    // throws in the first frame and passes in the second, which leaves one error to expect.
    thrown_ = true;
    throw std::runtime_error("boom");
  }
  bool thrown_ = false;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  // Members are destroyed in reverse order, so events goes before engine. Clearing the pointer
  // here keeps a hook that runs during the engine's destruction from writing to a dead vector.
  void TearDown() override { g_events = nullptr; }
  TestEngine engine;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The first comparison comes before any Step, so Awake and OnEnable must have run inside
// AddComponent. Start waits for the frame and precedes the first Update.
TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponentOnAnActiveObject) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>();
  EXPECT_EQ(events, (Events{"r:Awake", "r:OnEnable"}));
  engine.Step();
  EXPECT_EQ(events, (Events{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeWaitsForTheFirstActivationOfAnInactiveObject) {
  GameObject* parent = GameObject::Create("P");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("C", parent->transform());
  child->AddComponent<Recorder>();
  // The child's own flag is still on; the inactive parent alone holds Awake back, even across a
  // whole frame.
  engine.Step();
  EXPECT_TRUE(events.empty());
  parent->SetActive(true);
  EXPECT_EQ(events, (Events{"r:Awake", "r:OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingAnAncestorDisablesTheWholeSubtreeOnce) {
  GameObject* root = GameObject::Create("Root");
  GameObject* mid = GameObject::Create("Mid", root->transform());
  GameObject* leaf = GameObject::Create("Leaf", mid->transform());
  leaf->AddComponent<Recorder>()->tag = "leaf";
  mid->AddComponent<Recorder>()->tag = "mid";
  events.clear();

  root->SetActive(false);
  // The order follows the hierarchy, parent before child, although leaf's component was added
  // first.
  EXPECT_EQ(events, (Events{"mid:OnDisable", "leaf:OnDisable"}));
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->activeSelf());

  events.clear();
  // This clears mid's own flag, so reactivating root cannot bring mid or leaf back. They return
  // once mid's flag is set again, with OnEnable but no second Awake.
  mid->SetActive(false);  // already inactive in hierarchy: nothing runs
  root->SetActive(true);
  EXPECT_TRUE(events.empty());
  mid->SetActive(true);
  EXPECT_EQ(events, (Events{"mid:OnEnable", "leaf:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsAwokenButNotEnabledNorUpdated) {
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  // Switched off while the object is inactive, so that Awake is still due when the object is
  // activated and can be seen to run without OnEnable.
  r->set_enabled(false);
  go->SetActive(true);
  engine.Step(2);
  EXPECT_EQ(events, (Events{"r:Awake"}));
  r->set_enabled(true);
  engine.Step();
  EXPECT_EQ(events, (Events{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>();
  Ref<GameObject> ref(go);
  engine.Step();
  events.clear();
  // Destroy only schedules the removal: the handle stays valid until the next Step, and that frame
  // still delivers Update and LateUpdate before the teardown calls.
  Object::Destroy(go);
  EXPECT_TRUE(ref);
  engine.Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref.dead());
  EXPECT_EQ(events, (Events{"r:Update", "r:LateUpdate", "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyImmediateFreesAtOnceAndHandlesReadEmpty) {
  GameObject* go = GameObject::Create("A");
  GameObject* child = GameObject::Create("B", go->transform());
  Ref<Recorder> comp(child->AddComponent<Recorder>());
  Ref<Transform> t(child->transform());
  // No Step follows, so the child, its component and its transform must all be gone by the time
  // this call returns, along with the name lookup for the parent.
  Object::DestroyImmediate(go);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(t);
  EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, OnlyComponentsThatOverrideUpdateAreWalkedEachFrame) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Quiet>();
  go->AddComponent<Recorder>();
  EXPECT_EQ(engine->updatingCount(), 0u);  // only once started
  engine.Step();
  EXPECT_EQ(engine->updatingCount(), 1u);
  // Deactivation takes the component out of the update walk at once, without waiting for another
  // frame.
  go->SetActive(false);
  EXPECT_EQ(engine->updatingCount(), 0u);
}

TEST_F(LifecycleTest, ApplicationHooksReachActiveComponentsAndQuitPrecedesTeardown) {
  GameObject::Create("On")->AddComponent<Recorder>()->tag = "on";
  GameObject* off = GameObject::Create("Off");
  off->AddComponent<Recorder>()->tag = "off";
  // The component has already been awoken and disabled here. It therefore misses the pause, focus
  // and quit calls and a second OnDisable, but is still owed its OnDestroy at shutdown.
  off->SetActive(false);
  events.clear();
  engine->SetPaused(true);
  engine->SetPaused(false);
  engine->SetFocused(false);
  EXPECT_EQ(events, (Events{"on:Pause", "on:Resume", "on:Blur"}));
  events.clear();
  engine->Shutdown();
  EXPECT_EQ(events, (Events{"on:Quit", "on:OnDisable", "on:OnDestroy", "off:OnDestroy"}));
}

TEST_F(LifecycleTest, ADelayedDestroyWaitsForScaledTime) {
  GameObject* go = GameObject::Create("A");
  Ref<GameObject> ref(go);
  Object::Destroy(go, 0.5f);
  engine.Step(10, 0.04);  // 0.4 s
  EXPECT_TRUE(ref);
  // Three more steps bring the total to 13 * 0.04 = 0.52 s, past the 0.5 s delay.
  engine.Step(3, 0.04);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentLookupsUpAndDownTheHierarchy) {
  GameObject* root = GameObject::Create("Root");
  Recorder* top = root->AddComponent<Recorder>();
  GameObject* mid = GameObject::Create("Mid", root->transform());
  GameObject* leaf = GameObject::Create("Leaf", mid->transform());
  Recorder* deep = leaf->AddComponent<Recorder>();
  // The upward search starts at the object itself, so leaf finds its own component before root's.
  // mid has none and falls through to root. The downward search likewise includes its starting
  // object.
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), deep);
  EXPECT_EQ(mid->GetComponentInParent<Recorder>(), top);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{top, deep}));
  mid->SetActive(false);
  // Inactive objects are skipped by default, which hides the component on leaf; passing true
  // includes them.
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, AnExceptionFromALifecycleCallIsLoggedWithItsNamesAndEverythingElseRuns) {
  struct Good : Recorder {
    Good() { tag = "good"; }
  };
  // The whole life of a throwing component and of a quiet one after it: the
  // throw costs one error line and nothing else.
  const Events whole{"bad:Awake",     "bad:OnEnable",  "good:Awake",     "good:OnEnable",   "bad:Start",
                     "good:Start",    "bad:Update",    "good:Update",    "bad:LateUpdate",  "good:LateUpdate",
                     "bad:Update",    "good:Update",   "bad:LateUpdate", "good:LateUpdate", "bad:Pause",
                     "good:Pause",    "bad:Blur",      "good:Blur",      "bad:Quit",        "good:Quit",
                     "bad:OnDisable", "bad:OnDestroy", "good:OnDisable", "good:OnDestroy"};
  for (const char* hook : {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy",
                           "OnApplicationPause", "OnApplicationFocus", "OnApplicationQuit"}) {
    SCOPED_TRACE(hook);
    events.clear();
    g_throwIn = hook;
    {
      // A new engine and a new Thrower for each hook name, so thrown_ starts out false every time.
      // Recorders still write to the fixture's list, which is why it is cleared above.
      TestEngine local;
      GameObject::Create("Bad")->AddComponent<Thrower>();
      GameObject::Create("Good")->AddComponent<Good>();
      local.Step(2);
      local->SetPaused(true);
      local->SetFocused(false);
      local->Shutdown();
      EXPECT_EQ(events, whole);
      EXPECT_EQ(local.log().Texts(LogLevel::Error),
                std::vector<std::string>{std::string("Thrower.") + hook + " failed on 'Bad': boom"});
    }
  }
  // The name is file-level state and would otherwise make a Thrower in a later test throw.
  g_throwIn.clear();
}

TEST_F(LifecycleTest, AComponentThatDestroysItselfAndThenThrowsIsReportedWithoutItsNames) {
  struct InStart : Behaviour {
    void Start() override {
      // The component is gone after this call, so the throw must not touch any member. The logger
      // cannot read class or object names from it either, and the expected message gives just the
      // hook.
      Object::DestroyImmediate(this);
      throw std::runtime_error("gone");
    }
  };
  struct InUpdate : Behaviour {
    void Update() override {
      Object::DestroyImmediate(this);
      throw std::runtime_error("gone");
    }
  };
  GameObject::Create("A")->AddComponent<InStart>();
  GameObject::Create("B")->AddComponent<InUpdate>();
  GameObject::Create("C")->AddComponent<Recorder>();
  engine.Step(2);
  EXPECT_EQ(engine.log().Texts(LogLevel::Error),
            (std::vector<std::string>{"Start of a component removed during the call failed: gone",
                                      "Update of a component removed during the call failed: gone"}));
  EXPECT_EQ(events,
            (Events{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(LifecycleTest, FrameHooksRemovedOrAddedDuringTheirPassLeaveTheOthersTheirTurn) {
  Events ran;
  int self = 0, later = 0;
  // The lambda captures self by reference because the handle is assigned only after AddFrameHook
  // returns; it is read later, when the hook runs in Step.
  self = engine->AddFrameHook(FramePhase::EarlyUpdate, [&] {
    ran.push_back("self");
    engine->RemoveFrameHook(self);
  });
  engine->AddFrameHook(FramePhase::EarlyUpdate, [&] {
    ran.push_back("next");
    // Zero stands for "not added yet", so the extra hooks are registered in the first pass alone.
    if (later == 0) {
      later = engine->AddFrameHook(FramePhase::EarlyUpdate, [&] { ran.push_back("added"); });
      int gone = engine->AddFrameHook(FramePhase::EarlyUpdate, [&] { ran.push_back("never"); });
      engine->RemoveFrameHook(gone);
    }
  });
  engine->AddFrameHook(FramePhase::EarlyUpdate, [&] { throw std::runtime_error("hook broke"); });
  engine->AddFrameHook(FramePhase::EarlyUpdate, [&] { ran.push_back("last"); });
  engine.Step();
  // A hook added during a pass waits for the next one, so "added" first shows up in the second
  // Step.
  EXPECT_EQ(ran, (Events{"self", "next", "last"}));
  engine.Step();
  EXPECT_EQ(ran, (Events{"self", "next", "last", "next", "last", "added"}));
  // Throwing does not unregister a hook: the third one fails once in each of the two passes.
  EXPECT_EQ(engine.log().Texts(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(engine.log().ContainsPrefix("Frame hook 3 failed: hook broke"));
}

TEST_F(LifecycleTest, TheComponentsOfOneObjectAreTornDownNewestFirst) {
  // A component may use those added before it until its own teardown ends.
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>()->tag = "first";
  go->AddComponent<Recorder>()->tag = "second";
  go->AddComponent<Recorder>()->tag = "third";
  events.clear();
  Object::DestroyImmediate(go);
  // Teardown makes two passes: every component is disabled, oldest first, before the first one is
  // destroyed.
  EXPECT_EQ(events, (Events{"first:OnDisable", "second:OnDisable", "third:OnDisable", "third:OnDestroy",
                            "second:OnDestroy", "first:OnDestroy"}));
}

// Destroys an object from one of its hooks.
class SiblingKiller : public Recorder {
 public:
  std::string hook;
  Ref<GameObject> victim;
  // Runs while the parent is still walking its children. With a, b, c at places 0, 1, 2, removing
  // a moves c to place 1, so a walk that simply went on to place 2 would miss it.
  void OnDisable() override {
    Recorder::OnDisable();
    if (hook == "OnDisable") Object::DestroyImmediate(victim.get());
  }
  void OnDestroy() override {
    Recorder::OnDestroy();
    if (hook == "OnDestroy") Object::DestroyImmediate(victim.get());
  }
};

TEST_F(LifecycleTest, AChildDestroyingAnEarlierSiblingFromItsHookLeavesTheLaterOnesTheirTurn) {
  for (const char* hook : {"OnDisable", "OnDestroy"}) {
    SCOPED_TRACE(hook);
    GameObject* parent = GameObject::Create("P");
    GameObject* a = GameObject::Create("A", parent->transform());
    a->AddComponent<Recorder>()->tag = "a";
    auto* killer = GameObject::Create("B", parent->transform())->AddComponent<SiblingKiller>();
    killer->tag = "b";
    killer->hook = hook;
    killer->victim = Ref<GameObject>(a);
    GameObject* c = GameObject::Create("C", parent->transform());
    c->AddComponent<Recorder>()->tag = "c";
    events.clear();
    if (std::string(hook) == "OnDisable") {
      parent->SetActive(false);
      EXPECT_FALSE(c->activeInHierarchy());
      // a was disabled before b's hook destroyed it, so it gets OnDestroy without a second
      // OnDisable.
      EXPECT_EQ(events, (Events{"a:OnDisable", "b:OnDisable", "a:OnDestroy", "c:OnDisable"}));
      EXPECT_EQ(parent->transform()->childCount(), 2);
      // Removes this round's objects before the next; the events this adds are dropped by the
      // clear that follows the next set-up.
      Object::DestroyImmediate(parent);
    } else {
      Object::DestroyImmediate(parent);
      EXPECT_EQ(events,
                (Events{"a:OnDisable", "b:OnDisable", "c:OnDisable", "a:OnDestroy", "b:OnDestroy", "c:OnDestroy"}));
    }
  }
}

TEST_F(LifecycleTest, ComponentListNamesClassesInOrder) {
  GameObject* go = GameObject::Create("A");
  // A newly created object already carries its Transform, so the list is not empty.
  EXPECT_EQ(go->ComponentList(), "Transform");
}

}  // namespace
