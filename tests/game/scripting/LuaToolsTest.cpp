// LuaTools and Util's UI helpers from scripts: their fixed lines and
// fallbacks for missing targets, and what they do to a real UI tree.

#include "game/scripting/LuaTools.h"

#include "engine/core/SceneLoader.h"
#include "engine/media/BuiltinResources.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scripting/Util.h"
#include "tests/game/scripting/ScriptingFixture.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using engine::script::ScriptValue;

// Tests depend on the order and the sizes in this tree. Pic is the fourth child of Box, so its
// sibling index is 3. Fill is anchored to all four corners of the 200 x 100 Box, Hidden starts
// inactive under Btn, Pic has an Image but no Button, and Bare has no component beyond its
// transform. Moving or resizing a node means changing the expected numbers below.
constexpr const char* kScene = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Box", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]}, "children": [
      {"name": "Fill", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}},
      {"name": "Label", "transform": {"type": "RectTransform", "sizeDelta": [160, 30]},
       "components": [{"type": "CanvasMesh"}, {"type": "Text", "text": "x", "fontSize": 20}]},
      {"name": "Btn", "transform": {"type": "RectTransform"},
       "components": [{"type": "CanvasMesh"}, {"type": "Image"}, {"type": "Button"}], "children": [
        {"name": "Icon", "transform": {"type": "RectTransform"},
         "components": [{"type": "CanvasMesh"}, {"type": "Image"}]},
        {"name": "Hidden", "active": false, "transform": {"type": "RectTransform"},
         "components": [{"type": "CanvasMesh"}, {"type": "Image"}]}]},
      {"name": "Pic", "transform": {"type": "RectTransform"},
       "components": [{"type": "CanvasMesh"}, {"type": "Image"}]},
      {"name": "Le", "transform": {"type": "RectTransform"}, "components": [{"type": "LayoutElement"}]},
      {"name": "Bare", "transform": {"type": "RectTransform"}},
      {"name": "Anim", "transform": {"type": "RectTransform"},
       "components": [{"type": "TweenAnimation", "kind": 0, "endValue": [10, 0, 0], "duration": 1,
                       "easeCode": 1, "autoPlay": false}]}]}]}
])";

// The constructor builds the scene, then starts Lua with two global helpers: T gives the transform
// and G the game object at a path below Canvas/Box. The path is appended as it stands, so it
// begins with a slash, and the empty path means Box itself.
class LuaToolsTest : public testing_support::ScriptingFixture {
 protected:
  LuaToolsTest() {
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    WriteScript("Main.lua", R"(
      function T(path) return GameObject.Find('Canvas/Box' .. path).transform end
      function G(path) return GameObject.Find('Canvas/Box' .. path) end
      function Main() end)");
    lua = AddLuaManager();
    lua->InitStart();
    engine.Step();
    // Startup writes its own lines to the log. Clearing them last lets a test that expects no
    // errors look at nothing but its own calls.
    engine.log().Clear();
  }
  std::vector<ScriptValue> Do(const std::string& code) { return Run(lua, code); }
  static RectTransform* Rect(const char* path) {
    return dynamic_cast<RectTransform*>(GameObject::Find(std::string("Canvas/Box") + path)->transform());
  }

  LuaFramework::LuaManager* lua;
};

// Calls with a nil target, or with a target that lacks the needed component, must neither raise a
// Lua error nor stop the script. They log one fixed line, or none, and give back a neutral value.
TEST_F(LuaToolsTest, MissingTargetsLogTheirLineAndReturnTheFallback) {
  struct Case {
    const char* call;
    // The text is compared whole, so it is part of the contract. It does not always repeat the
    // name scripts call: GetLocalScale logs as GetScale and GetRectSize as GetRect.
    const char* line;                  // "" when nothing is logged
    // The length of the list matters as much as its values. GetPosition returns three separate
    // numbers, GetTextPreferredSize returns a single Vector2, a lookup that fails returns one nil,
    // and a setter returns nothing at all, written {}.
    std::vector<ScriptValue> results;  // what the call returns
  };
  const Case cases[] = {
      {"LuaTools.GetLocalPosition(nil)", "LuaTools.GetLocalPosition Exception, expected transform is null", {0, 0, 0}},
      {"LuaTools.GetPosition(nil)", "LuaTools.GetPosition Exception, expected transform is null", {0, 0, 0}},
      {"LuaTools.GetLocalScale(nil)", "LuaTools.GetScale Exception, expected transform is null", {0, 0, 0}},
      {"LuaTools.GetSizeDelta(nil)", "LuaTools.GetSizeDelta Exception, expected rectTransform is null", {0, 0}},
      {"LuaTools.GetAnchoredPosition(nil)",
       "LuaTools.GetAnchoredPosition Exception, expected transform is null",
       {0, 0}},
      {"LuaTools.GetRectSize(nil)", "LuaTools.GetRect Exception, expected rectTransform is null", {0, 0}},
      {"LuaTools.GetPeer(nil, 'x')", "LuaTools.GetPeer Exception, expected transform is null", {nullptr}},
      {"LuaTools.GetAncestor(nil, 1)", "LuaTools.GeAncestor Exception, expected transform is null", {nullptr}},
      {"LuaTools.GetAncestorSiblingIndex(nil, 1)", "LuaTools.GeAncestor Exception, expected transform is null", {-1}},
      {"LuaTools.SetActive(nil, true)", "LuaTools.SetActive Exception, expected gameObject is null", {}},
      {"LuaTools.SetLocalPosition(nil, 1, 2, 3)",
       "LuaTools.SetLocalPosition Exception, expected transform is null",
       {}},
      {"LuaTools.SetPosition(nil, 1, 2, 3)", "LuaTools.SetPosition Exception, expected transform is null", {}},
      {"LuaTools.SetLocalScale(nil, 1, 2, 3)", "LuaTools.SetScale Exception, expected transform is null", {}},
      {"LuaTools.SetAnchoredPosition(nil, 1, 2)",
       "LuaTools.SetAnchoredPosition Exception, expected transform is null",
       {}},
      {"LuaTools.SetLocalPosAndScale(nil, {x=1,y=1}, {x=1,y=1})",
       "LuaTools.SetLocalPosAndScale Exception, expected transform is null",
       {}},
      {"LuaTools.SetWorldPosAndScale(nil, {x=1,y=1}, {x=1,y=1})",
       "LuaTools.SetWorldPosAndScale Exception, expected transform is null",
       {}},
      {"LuaTools.SetParent(T('/Pic'), nil, {x=0,y=0}, {x=1,y=1})",
       "LuaTools.SetParent Exception, expected transform is null",
       {}},
      {"LuaTools.GetTextPreferredSize(T('/Pic'), 'abc', 0, 1)",
       "LuaTools.GetTextPreferredSize Exception, not found 'Text' component",
       {Vector2(0, 0)}},
      {"LuaTools.CancelClick(G('/Bare'), false)", "LuaTools.CancelClick Exception, not found clickable component", {}},
      {"LuaTools.DestroyChild(nil)", "", {}},
      {"LuaTools.ChangeLayer(nil, 5)", "", {}},
      {"LuaTools.Gray(G('/Bare'), true, false)", "", {}},
      {"LuaFramework.Util.SetTextColor(nil, {r=1,g=0,b=0,a=1})", "invalid argument : tr", {}},
      {"LuaFramework.Util.SetTextAlignment(T('/Pic'), 4)", "invalid argument, tr ", {}},
      {"LuaFramework.Util.SetLayoutElementPreferredHeight(nil, 3)", "go is null", {}},
      {"LuaFramework.Util.SetLayoutElementPreferredHeight(G('/Pic'), 3)", "le is null", {}},
      {"LuaFramework.Util.GrayAndCancelClick(G('/Bare'), true, false, false)",
       "GrayAndCancelClick Exception, not found colorable graphic",
       {}},
      {"LuaFramework.Util.ConvertPosBetweenCam(T(''), nil, {x=1,y=2,z=3})", "", {Vector3(0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Without this the lines of earlier rows would still be there, and the comparison with exactly
    // one line would fail from the second logging row on.
    engine.log().Clear();
    // The added "return" passes on whatever the call yields. For a setter that is an empty list,
    // which matches {}.
    std::vector<ScriptValue> got = Do(std::string("return ") + c.call);
    std::vector<std::string> errors = Lines(LogLevel::Error);
    // An empty expected line has the terminator as its first character, so this picks the rows
    // that must stay silent. They are checked for having no error lines, not merely skipped.
    if (*c.line)
      EXPECT_EQ(errors, std::vector<std::string>{c.line});
    else
      EXPECT_TRUE(errors.empty());
    EXPECT_EQ(got, c.results);
  }
  // This case stands outside the table because its line is written at Info level, while the loop
  // above reads Error lines.
  engine.log().Clear();
  Do("LuaFramework.Util.FillAmountChangeValue(G('/Bare'), 0, 1, 1)");
  EXPECT_EQ(Lines(LogLevel::Info), std::vector<std::string>{"FillAmountChangeValue failed, Image not exist"});
}

// The level counts steps upwards. From Pic, 1 is Box, 2 is Canvas and 3 is beyond the root. Zero
// and negative levels stay on the object itself.
TEST_F(LuaToolsTest, HierarchyQueriesWalkUpAndAcross) {
  EXPECT_EQ(
      Do("return LuaTools.GetAncestor(T('/Pic'), 0) == T('/Pic'), LuaTools.GetAncestor(T('/Pic'), -3) == T('/Pic')"),
      (std::vector<ScriptValue>{true, true}));
  // The first call passes a game object and the second a transform, so both kinds of argument have
  // to be accepted. Level 3 runs past the root and gives nil.
  EXPECT_EQ(Do("return LuaTools.GetAncestor(G('/Pic'), 2).name, LuaTools.GetAncestor(T('/Pic'), 3)"),
            (std::vector<ScriptValue>{"Canvas", nullptr}));
  // At level 0 the index is that of Pic itself, 3 after Fill, Label and Btn. Past the root there
  // is no object to ask, and -1 says so.
  EXPECT_EQ(Do("return LuaTools.GetAncestorSiblingIndex(T('/Pic'), 0), LuaTools.GetAncestorSiblingIndex(T('/Pic'), 3)"),
            (std::vector<ScriptValue>{3, -1}));
  // The name is looked up from the parent, so an object can find itself as its own peer, and a
  // path such as Btn/Icon reaches below a sibling.
  EXPECT_EQ(Do("return LuaTools.GetPeer(T('/Pic'), 'Pic') == T('/Pic'), LuaTools.GetPeer(T('/Pic'), 'Btn/Icon').name, "
               "LuaTools.GetPeer(GameObject.Find('Canvas').transform, 'Canvas')"),
            (std::vector<ScriptValue>{true, "Icon", nullptr}))
      << "the canvas, a root, has no parent";
  // Running past the root or having no parent is an ordinary answer here. An error line is kept
  // for a nil argument.
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

// The getters return plain numbers, two or three of them, and not a vector object. A getter that
// returned a Vector3 would give a list of one value and fail the comparison.
TEST_F(LuaToolsTest, SizesPositionsAndScalesRoundTripAsSeparateNumbers) {
  EXPECT_EQ(Do("LuaTools.SetLocalPosition(T('/Pic'), 1, 2, 3); return LuaTools.GetLocalPosition(T('/Pic'))"),
            (std::vector<ScriptValue>{1, 2, 3}));
  EXPECT_EQ(Do("LuaTools.SetLocalScale(T('/Pic'), 2, 2, 1); return LuaTools.GetLocalScale(T('/Pic'))"),
            (std::vector<ScriptValue>{2, 2, 1}));
  EXPECT_EQ(Do("LuaTools.SetAnchoredPosition(T('/Pic'), 5, 6); return LuaTools.GetAnchoredPosition(T('/Pic'))"),
            (std::vector<ScriptValue>{5, 6}));
  EXPECT_EQ(Do("LuaTools.SetSizeDelta(T('/Pic'), 30, 40); return LuaTools.GetSizeDelta(T('/Pic'))"),
            (std::vector<ScriptValue>{30, 40}));
  // A stretched rectangle in a 200 x 100 parent: the size delta makes up the rest.
  EXPECT_EQ(Do("LuaTools.SetSize(T('/Fill'), 150, 80); return LuaTools.GetSizeDelta(T('/Fill'))"),
            (std::vector<ScriptValue>{-50, -20}));
  // This reads the result of SetSize above. The stretched rectangle is its parent plus the size
  // delta: 200 - 50 is 150 and 100 - 20 is 80.
  EXPECT_EQ(Do("return LuaTools.GetRectSize(T('/Fill'))"), (std::vector<ScriptValue>{150, 80}));
  // The position table is applied as the local position below the new parent. This step comes last
  // because Pic now lives under Btn, and T('/Pic') would no longer find it.
  Do("LuaTools.SetParent(T('/Pic'), T('/Btn'), {x=7,y=8,z=0}, {x=1,y=1,z=1})");
  EXPECT_EQ(GameObject::Find("Canvas/Box/Btn/Pic")->transform()->localPosition(), Vector3(7, 8, 0));
}

TEST_F(LuaToolsTest, SetActiveChangesOnlyWhatDiffers) {
  // The object's own flag is compared, not its state in the hierarchy: under an
  // inactive parent an object that is active itself can still be switched off.
  GameObject* btn = GameObject::Find("Canvas/Box/Btn");
  // With Btn off, its children can be active themselves and still be inactive in the hierarchy.
  // That is what tells the two flags apart in the rows below.
  btn->SetActive(false);
  // The rows build on one another. Pic is switched off, switched off again and switched on, and
  // Hidden, inactive in the scene, is switched on twice. The repeated rows check that asking for
  // the present state leaves it as it is.
  struct Case {
    const char* path;  // below Box
    bool active, self, inHierarchy;
  } cases[] = {
      {"Pic", false, false, false},      {"Pic", false, false, false},      {"Pic", true, true, true},
      {"Btn/Icon", false, false, false}, {"Btn/Hidden", true, true, false}, {"Btn/Hidden", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.active ? " on" : " off"));
    // The object is looked up from Box with the transform's Find and not with the G helper,
    // because the rows include objects that are inactive or lie under the inactive Btn.
    Do(std::string("LuaTools.SetActive(T(''):Find('") + c.path + "').gameObject, " + (c.active ? "true" : "false") +
       ")");
    GameObject* go = GameObject::Find("Canvas")->transform()->Find(std::string("Box/") + c.path)->gameObject();
    EXPECT_EQ(go->activeSelf(), c.self);
    EXPECT_EQ(go->activeInHierarchy(), c.inHierarchy);
  }
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

// The last two arguments are the largest width and the scale. A width of 0 sets no limit, so the
// first call gives the natural width that the others are compared with.
TEST_F(LuaToolsTest, TextPreferredSizeIsClampedToTheWidthAndDividedByTheScale) {
  auto* text = GameObject::Find("Canvas/Box/Label")->GetComponent<engine::Text>();
  engine::TextGenerationSettings s = text->GetGenerationSettings(Vector2(0, 0));
  float natural = text->cachedTextGeneratorForLayout().GetPreferredWidth("hello world", s);
  // The clamp to 20 below proves something only if the text is wider than that by itself, so a
  // font that made it narrower has to stop the test here.
  ASSERT_GT(natural, 20);
  std::vector<ScriptValue> free = Do("return LuaTools.GetTextPreferredSize(T('/Label'), 'hello world', 0, 1)");
  // This has to be an assert, since the next line reads the first element. A single value is
  // expected: the size comes back as one Vector2.
  ASSERT_EQ(free.size(), 1u);
  EXPECT_NEAR(free[0].AsVector2()->x, natural, 0.01);
  std::vector<ScriptValue> clamped = Do("return LuaTools.GetTextPreferredSize(T('/Label'), 'hello world', 20, 1)");
  EXPECT_NEAR(clamped[0].AsVector2()->x, 20, 0.01);
  EXPECT_GT(clamped[0].AsVector2()->y, free[0].AsVector2()->y) << "wrapped into more lines";
  // Glyph widths at twice the font size need not be exactly double, so the tolerance is a tenth of
  // the width here and 0.01 in the unscaled cases.
  std::vector<ScriptValue> half = Do("return LuaTools.GetTextPreferredSize(T('/Label'), 'hello world', 0, 2)");
  EXPECT_NEAR(half[0].AsVector2()->x, natural, natural * 0.1) << "measured at twice the size, then halved";
  // Dividing by a scale of zero would give an infinite or undefined width. The call has to behave
  // as if the scale were 1.
  std::vector<ScriptValue> zero = Do("return LuaTools.GetTextPreferredSize(T('/Label'), 'hello world', 0, 0)");
  EXPECT_NEAR(zero[0].AsVector2()->x, natural, 0.01) << "a zero scale scales nothing";
}

// What blocks a click depends on the component. Btn has a Button as well as an Image, and its
// interactable flag changes. Pic has an Image alone, so its raycastTarget flag changes.
TEST_F(LuaToolsTest, ClickStateAndDefaultMaterialsFollowGrayAndCancelClick) {
  auto* button = GameObject::Find("Canvas/Box/Btn")->GetComponent<engine::Button>();
  auto* pic = GameObject::Find("Canvas/Box/Pic")->GetComponent<engine::Image>();
  Do("LuaTools.CancelClick(G('/Btn'), false); LuaTools.CancelClick(G('/Pic'), false)");
  // Both flags are checked as false first. Otherwise the later checks for true could pass on the
  // components' initial state, without the second call having done anything.
  EXPECT_FALSE(button->interactable());
  EXPECT_FALSE(pic->raycastTarget());
  // Without the grey material's bundle, greying falls back to the default material.
  Do("LuaFramework.Util.GrayAndCancelClick(G('/Btn'), false, true, true)");
  EXPECT_TRUE(button->interactable());
  EXPECT_FALSE(GameObject::Find("Canvas/Box/Btn")->GetComponent<engine::Image>()->hasCustomMaterial());
  // The same restoring call on an object without a Button has to go through the Image.
  Do("LuaFramework.Util.GrayAndCancelClick(G('/Pic'), false, true, false)");
  EXPECT_TRUE(pic->raycastTarget());
}

TEST_F(LuaToolsTest, UtilUiOperationsReachTheirComponents) {
  Do("LuaFramework.Util.SetLayoutElementPreferredHeight(G('/Le'), 42)");
  EXPECT_EQ(GameObject::Find("Canvas/Box/Le")->GetComponent<engine::LayoutElement>()->preferredHeight(), 42);
  // Scripts pass the alignment as a plain number, and 4 has to arrive as MiddleCenter. Reordering
  // the enum would change what such scripts show.
  Do("LuaFramework.Util.SetTextAlignment(T('/Label'), 4); LuaFramework.Util.ButtonOnOff(G('/Btn'), false)");
  EXPECT_EQ(GameObject::Find("Canvas/Box/Label")->GetComponent<engine::Text>()->alignment(),
            engine::TextAnchor::MiddleCenter);
  EXPECT_FALSE(GameObject::Find("Canvas/Box/Btn")->GetComponent<engine::Button>()->interactable());
  Do("LuaFramework.Util.ImageOnOff(G('/Pic'), false)");
  EXPECT_FALSE(GameObject::Find("Canvas/Box/Pic")->GetComponent<engine::Image>()->enabled());
  // The arguments are start, end and seconds. The start value 0.25 must be on the Image at once,
  // before a frame has passed, which is why the check follows without a step.
  Do("LuaFramework.Util.FillAmountChangeValue(G('/Pic'), 0.25, 1, 1)");
  EXPECT_FLOAT_EQ(GameObject::Find("Canvas/Box/Pic")->GetComponent<engine::Image>()->fillAmount(), 0.25f);
  // Steps here are a thirtieth of a second, so 40 of them are about 1.33 s, enough for the tween
  // of 1 s. It also has to finish although the Image was disabled above.
  engine.Step(40);
  EXPECT_FLOAT_EQ(GameObject::Find("Canvas/Box/Pic")->GetComponent<engine::Image>()->fillAmount(), 1.0f);
  Do("LuaFramework.Util.ClearChild(T('/Btn'))");
  // The step gives the removal of the children a frame to take effect before they are counted.
  engine.Step();
  EXPECT_EQ(GameObject::Find("Canvas/Box/Btn")->transform()->childCount(), 0);
}

// The scene gives Anim a tween to x = 10 in 1 s with autoPlay off, so it moves only once a script
// starts it.
TEST_F(LuaToolsTest, TheTweenAnimationOfAnObjectPlaysAndRewindsFromScripts) {
  engine::Transform* anim = GameObject::Find("Canvas/Box/Anim")->transform();
  Do("LuaFramework.Util.StartDotweenAnimation(G('/Anim'))");
  // Sixteen steps are about 0.53 s, roughly half of the way in time. The bound of 3 leaves room
  // for the curve and asks no more than that the motion is well under way.
  engine.Step(16);
  EXPECT_GT(anim->localPosition().x, 3);
  Do("LuaFramework.Util.PauseDotweenAnimation(G('/Anim'))");
  // Pausing does not hold the object where it is: it goes back to the start, and does so within
  // the call, as no step lies between.
  EXPECT_EQ(anim->localPosition(), Vector3(0, 0, 0));
  // A nil object and an object without a tween animation must be ignored. A Lua error would come
  // out of Do as an exception and fail the test.
  Do("LuaFramework.Util.StartDotweenAnimation(nil); LuaFramework.Util.PauseDotweenAnimation(G('/Pic'))");
}

// The same call is made before and after the material is registered. Before, the Image must keep
// its default material, so an application without the resource still runs.
TEST_F(LuaToolsTest, TheBuiltinGreyShaderMaterialIsSetWhenTheApplicationShipsOne) {
  auto* image = GameObject::Find("Canvas/Box/Pic")->GetComponent<engine::Image>();
  Do("LuaFramework.Util.LoadShaderMaterial(G('/Pic'))");
  EXPECT_FALSE(image->hasCustomMaterial());
  // The key "Shaders/Gray" is what the lookup uses, and the material's own name is different on
  // purpose of the check below: finding "BuiltinGray" on the Image shows that this very object was
  // set. The registry takes ownership through the unique_ptr.
  engine::BuiltinResources::Current().Add(
      "Shaders/Gray", std::make_unique<engine::Material>(engine::Shader::Find("UI/Default"), "BuiltinGray"));
  Do("LuaFramework.Util.LoadShaderMaterial(G('/Pic'))");
  ASSERT_TRUE(image->hasCustomMaterial());
  EXPECT_EQ(image->material()->name(), "BuiltinGray");
}

// Hidden is inactive, so a walk that visited active children alone would leave it on its old
// layer. It is fetched through its parent's transform for the same reason.
TEST_F(LuaToolsTest, ChangeLayerReachesInactiveDescendants) {
  Do("LuaTools.ChangeLayer(T('/Btn'), 5)");
  EXPECT_EQ(GameObject::Find("Canvas/Box/Btn")->transform()->Find("Hidden")->gameObject()->layer(), 5);
}

}  // namespace
