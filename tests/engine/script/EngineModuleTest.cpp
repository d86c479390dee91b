// The engine's own script surface ("Engine"), used by scripts the way game
// scripts use it.

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptArray.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptVM.h"
#include "tests/support/ScriptTesting.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::script;
using testing_support::TestEngine;

namespace {

// An empty component, used to test lookup by type name and as a class to hang test functions on.
class Marker : public Behaviour {
  ENGINE_TYPE(Marker)
};

class EngineModuleTest : public ::testing::Test {
 protected:
  // The registry is a single shared instance and this runs for each test, so registering the same
  // type again has to be harmless.
  EngineModuleTest() { ComponentRegistry::Instance().Register<Marker>(); }
  // Gives back all values the chunk returns, in order, with nil as a null ScriptValue.
  std::vector<ScriptValue> Run(const std::string& code) { return vm.DoString(code); }
  // Members are destroyed in reverse order, so the VM goes first, while the engine whose objects
  // its scripts refer to still exists. The reference vm has to come after owner, which it is taken
  // from.
  TestEngine engine;
  ScriptVM::Ptr owner = ScriptVM::Create();
  ScriptVM& vm = *owner;
};

TEST_F(EngineModuleTest, AnArrayHandleKeepsOneSlotPerElementEvenWhenTheLastIsMissing) {
  GameObject* a = GameObject::Create("A");
  vm.Class<Marker>("Test.Marker")
      .Function("Found",
                [a] {
                  // The missing element is last on purpose. The length operator of a Lua table may
                  // stop before a trailing nil, while the handle has to report 2.
                  return ScriptArray(std::vector<GameObject*>{a, nullptr});
                })
      .Function("Maybe", [](bool some) { return some ? std::optional<ScriptArray>(ScriptArray()) : std::nullopt; })
      .Function("Count", [](const ScriptArray& arr) { return arr.size(); });
  // Elements count from 1. A missing element, index 0, an index past the end and a fractional
  // index all read as nil without an error. An empty optional becomes nil, whereas an empty array
  // is still a handle, of length 0.
  auto r = Run(R"(
    local arr = Test.Marker.Found()
    local t = arr:ToTable()
    return arr.Length, #arr, arr[1].name, arr[2], arr[0], arr[3], arr[1.5], type(t), t[1].name,
           Test.Marker.Maybe(true).Length, Test.Marker.Maybe(false), Test.Marker.Count(arr), tostring(arr):match('^Engine.Array'))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{2, 2, "A", nullptr, nullptr, nullptr, nullptr, "table", "A", 0, nullptr, 2,
                                         "Engine.Array"}));
  // Scripts cannot assign to elements; the write is refused like that of an unknown member.
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "local arr = Test.Marker.Found() arr[1] = 5"),
            "Engine.Array has no member '1'");

  Run("function Take(arr) return arr.Length, arr[2] end");
  EXPECT_EQ(vm.GetFunction("Take").CallResults(std::make_shared<ScriptArray>(std::vector<ScriptValue>{"x", nullptr})),
            (std::vector<ScriptValue>{2, nullptr}))
      << "native code passes array handles to script functions too";
  // Nothing may remain on the Lua stack, even after the call that failed.
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(EngineModuleTest, GameObjectsAreFoundNamedActivatedAndWalked) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child", root->transform());
  child->AddComponent<Marker>();
  // The return list is evaluated after SetActive(false). The child is still active itself but no
  // longer in the hierarchy, and FindWithTag does not find the inactive root although its tag
  // still matches. The value before the change has to be saved first for the same reason.
  auto r = Run(R"(
    local GO = Engine.GameObject
    local root = GO.Find('Root')
    local child = GO.Find('Root/Child')
    child.name = 'Renamed'
    root.tag = 'Player'
    local made = GO.New('Made')
    local before = child.activeInHierarchy
    root:SetActive(false)
    return root.name, child.name, root:CompareTag('Player'), GO.FindWithTag('Player') == nil, before,
           child.activeSelf, child.activeInHierarchy, child.transform.parent == root.transform,
           made.transform.parent == nil, tostring(child))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{"Root", "Renamed", true, true, true, true, false, true, true,
                                         "Renamed (GameObject)"}));
  // The remaining checks ask the native side, to show that the script changed the real objects and
  // not some copy.
  EXPECT_EQ(child->name(), "Renamed");
  EXPECT_FALSE(root->activeSelf());
  EXPECT_NE(GameObject::Find("Made"), nullptr);
}

// Root gets its own Marker from the script before the counts are taken. The plain search then
// finds root and A, which makes 2; passing true adds the inactive B, which makes 3.
TEST_F(EngineModuleTest, ComponentsAreReachedByTypeName) {
  GameObject* root = GameObject::Create("Root");
  GameObject::Create("A", root->transform())->AddComponent<Marker>();
  GameObject* hidden = GameObject::Create("B", root->transform());
  hidden->AddComponent<Marker>();
  hidden->SetActive(false);
  auto r = Run(R"(
    local root = Engine.GameObject.Find('Root')
    local t = root:GetComponent('Transform')
    local m = root.transform:GetChild(0).gameObject:GetComponent('Marker')
    local added = root:AddComponent('Marker')
    return t == root.transform, tostring(m), m.enabled, #root:GetComponentsInChildren('Marker'),
           #root:GetComponentsInChildren('Marker', true), added.gameObject == root, root:GetComponent('Nope'),
           root:AddComponent('Nope'))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{true, "A (Marker)", true, 2, 3, true, nullptr, nullptr}));
  // An unknown type name gives the script nil from both calls, and AddComponent also leaves a log
  // entry to explain it.
  EXPECT_TRUE(engine.log().Contains("GameObject.AddComponent failed, unknown component type: Nope"));
}

TEST_F(EngineModuleTest, TransformsMoveWithVectorsFromEitherSide) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C");
  parent->transform()->set_localPosition({10, 0, 0});
  // Passing false to SetParent keeps the local values instead of the world position. The child
  // then stands at (10, 0, 0) + (1, 2, 3) = (11, 2, 3). Child and sibling indices count from 0,
  // unlike array elements.
  auto r = Run(R"(
    local p, c = Engine.GameObject.Find('P').transform, Engine.GameObject.Find('C').transform
    c:SetParent(p, false)
    c.localPosition = Engine.Vector3.New(1, 2, 3)
    c.localScale = Engine.Vector3.one * 2
    local pos = c.position
    return pos.x, pos.y, pos.z, getmetatable(pos) == Engine.Vector3, p.childCount, p:Find('C') == c,
           c:GetSiblingIndex(), tostring(c.localScale), c.root == p)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{11, 2, 3, true, 1, true, 0, "(2.00, 2.00, 2.00)", true}));
  EXPECT_EQ(child->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(EngineModuleTest, VectorsAndColoursBehaveAsValues) {
  // Writing to zero.x must not alter later reads of V3.zero, so the constants have to hand out a
  // new vector each time. Equality compares components, not identity. Lerp limits its factor to 1,
  // so a factor of 2 ends at one, and a colour built from three numbers gets alpha 1.
  auto r = Run(R"(
    local V3, V2, C = Engine.Vector3, Engine.Vector2, Engine.Color
    local a = V3.New(1, 2, 3)
    local b = a + V3(1, 1, 1)
    local zero = V3.zero
    zero.x = 5
    return tostring(b), a == V3.New(1, 2, 3), a ~= b, V3.zero.x, (-a).y, (a * 2).z, (2 * a).z, V3.Dot(a, a),
           tostring(V3.Cross(V3.right, V3.up)), V2.New(3, 4):Magnitude(), tostring(C.red), tostring(C.New(1, 1, 1)),
           C.white == C.New(1, 1, 1, 1), tostring(V3.Lerp(V3.zero, V3.one, 2)))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{"(2.00, 3.00, 4.00)", true, true, 0, -2, 6, 6, 14, "(0.00, 0.00, 1.00)", 5,
                                         "RGBA(1.000, 0.000, 0.000, 1.000)", "RGBA(1.000, 1.000, 1.000, 1.000)", true,
                                         "(1.00, 1.00, 1.00)"}));
}

TEST_F(EngineModuleTest, TimeFollowsTheSteppedClockAndTimeScaleIsWritable) {
  // Two frames of 0.25 s give 0.5. At half time scale the next frame adds 0.125 to the scaled time
  // and 0.25 to the unscaled, giving 0.625 and 0.75. These steps are exact in binary, so plain
  // equality is enough.
  engine.Step(2, 0.25);
  EXPECT_EQ(Run("return Engine.Time.time, Engine.Time.deltaTime, Engine.Time.frameCount"),
            (std::vector<ScriptValue>{0.5, 0.25, 2}));
  Run("Engine.Time.timeScale = 0.5");
  engine.Step(1, 0.25);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_EQ(Run("return Engine.Time.time, Engine.Time.unscaledTime"), (std::vector<ScriptValue>{0.625, 0.75}));
}

TEST_F(EngineModuleTest, ApplicationReportsTheDeviceAndQuitsWithAnExitCode) {
  EXPECT_EQ(Run("return Engine.Application.platform, Engine.Application.version, Engine.Application.isQuitting"),
            (std::vector<ScriptValue>{"Android", "1.0.0", false}));
  // Quit only records the request and the exit code. The script and the test run on, and ending
  // the program is left to whoever reads the flag.
  Run("Engine.Application.Quit(3)");
  EXPECT_TRUE(engine->quitRequested());
  EXPECT_EQ(engine->exitCode(), 3);
}

TEST_F(EngineModuleTest, TheLogTakesAnyValueAtEachLevel) {
  // Values are turned into text as tostring would do it, so an explicit nil is logged as a word
  // and is not an error.
  Run("Engine.Log.Info('hello') Engine.Log.Warning(12) Engine.Log.Error(nil)");
  EXPECT_EQ(engine.log().Texts(LogLevel::Info), std::vector<std::string>{"hello"});
  EXPECT_EQ(engine.log().Texts(LogLevel::Warning), std::vector<std::string>{"12"});
  EXPECT_EQ(engine.log().Texts(LogLevel::Error), std::vector<std::string>{"nil"});
}

TEST_F(EngineModuleTest, DestroyFromAScriptTakesEffectAtTheEndOfTheFrame) {
  GameObject::Create("Doomed");
  // The variable is global on purpose: it has to outlive this chunk so that the later ones can
  // look at the same handle.
  Run("doomed = Engine.GameObject.Find('Doomed')  Engine.Object.Destroy(doomed)");
  // Until the frame ends the object is still usable. After the step the handle itself remains, but
  // it counts as null and prints as null.
  EXPECT_EQ(Run("return Engine.IsNull(doomed)"), std::vector<ScriptValue>{false});
  engine.Step();
  EXPECT_EQ(Run("return Engine.IsNull(doomed), tostring(doomed)"), (std::vector<ScriptValue>{true, "null"}));
}

}  // namespace
