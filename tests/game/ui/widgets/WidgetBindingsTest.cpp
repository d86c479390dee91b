// The widgets' script surface, called from Lua in the script manager's VM.

#include "engine/core/SceneLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/ui/widgets/CutOutGraphic.h"
#include "game/ui/widgets/TextSpacing.h"
#include "tests/game/ui/widgets/WidgetFixture.h"

namespace {

// Checks that Lua code can find the widgets, call their methods and read or write their
// properties. The constructor builds a scene from JSON and starts the script manager, after which
// the test runs snippets in that VM. Effects are confirmed from both sides: C++ reads the
// component a script changed, and further snippets return values through the bindings. The
// snippets share one scene, so later checks see what earlier ones set.
class WidgetBindingsTest : public widgets_test::WidgetFixture {
 protected:
  WidgetBindingsTest() {
    engine::SceneLoader::Build(nlohmann::json::parse(R"([
      {"name": "UI", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Guide", "transform": {"type": "RectTransform", "sizeDelta": [400, 300]},
         "components": [{"type": "CutOutGraphic"}],
         "children": [{"name": "Mask", "transform": {"type": "RectTransform", "sizeDelta": [10, 10]}}]},
        {"name": "Shape", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
         "components": [{"type": "PolygonCollider2D"}, {"type": "PolygonBoundImage"}]},
        {"name": "Label", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
         "components": [{"type": "Text", "text": "ab"}, {"type": "TextSpacing", "textSpacing": 2}]},
        {"name": "Item", "transform": {"type": "RectTransform"}, "components": [{"type": "CellView"}]}]},
      {"name": "World", "components": [{"type": "SceneText"}], "children": [
        {"name": "A", "components": [{"type": "MeshRenderer"}, {"type": "TextMesh", "text": "x"}]},
        {"name": "B", "components": [{"type": "MeshRenderer"}, {"type": "TextMesh", "text": "x"}]}]}
    ])"),
                               nullptr, nullptr);
    // The entry script has to be on disk before InitStart runs the manager. An empty Main is
    // enough, because the test supplies its own code.
    WriteScript("Main.lua", "function Main() end");
    lua = AddLuaManager();
    lua->InitStart();
    engine.Step();
  }
  // Keeps only the first result, so the snippet must return at least one value; front() on an
  // empty list is undefined.
  engine::script::ScriptValue Eval(const std::string& code) { return Run(lua, code).front(); }
  LuaFramework::LuaManager* lua = nullptr;
};

TEST_F(WidgetBindingsTest, ScriptsDriveTheWidgetsTheirBindingsExpose) {
  Run(lua, R"(
    local guide = GameObject.Find('UI/Guide'):GetComponent('CutOutGraphic')
    guide:SetMaskThrough(0)
    guide:SetMaskPosAndSizeDelta(10, 20, 30, 40, 0)
    local st = GameObject.Find('World'):GetComponent('SceneText')
    st.text = 'hello'
    st.fontSize = 24
    st.sortingOrder = 3
    GameObject.Find('UI/Label'):GetComponent('TextSpacing').textSpacing = 5
  )");
  auto* guide = engine::GameObject::Find("UI/Guide")->GetComponent<CutOutGraphic>();
  // Lua counts 0 as true, so the flag is false only because the binding reads the argument as a
  // number.
  EXPECT_FALSE(guide->isThrough);
  EXPECT_EQ(guide->mask()->sizeDelta(), engine::Vector2(30, 40));
  EXPECT_EQ(Eval("return GameObject.Find('World'):GetComponent('SceneText').text").To<std::string>(), "hello");
  EXPECT_EQ(Eval("return GameObject.Find('World'):GetComponent('SceneText').sortingOrder").To<int>(), 3);
  // The order 3 was set on the parent; B, its second child, draws one below it.
  EXPECT_EQ(engine::GameObject::Find("World/B")->GetComponent<engine::MeshRenderer>()->sortingOrder(), 2);
  EXPECT_FLOAT_EQ(engine::GameObject::Find("UI/Label")->GetComponent<TextSpacing>()->textSpacing, 5);
  // Scripts pass screen points: (640, 360) is the centre of the shape.
  EXPECT_TRUE(Eval("return GameObject.Find('UI/Shape'):GetComponent('PolygonBoundImage'):IsRaycastLocationValid("
                   "Vector2.New(640, 360), nil)")
                  .To<bool>());
  // 100 units to the right of the centre lies on the edge of the 200-wide rectangle, well outside
  // the polygon.
  EXPECT_FALSE(Eval("return GameObject.Find('UI/Shape'):GetComponent('PolygonBoundImage'):IsRaycastLocationValid("
                    "Vector2.New(740, 360), nil)")
                   .To<bool>());
  // Two separate lookups must compare equal in Lua, or scripts could not use a component as an
  // identity.
  EXPECT_TRUE(Eval("local c = GameObject.Find('UI/Item'):GetComponent('CellView'); return c == "
                   "GameObject.Find('UI/Item'):GetComponent('CellView')")
                  .To<bool>());
  EXPECT_NE(
      Eval("return tostring(GameObject.Find('UI/Item'):GetComponent('CellView'))").To<std::string>().find("CellView"),
      std::string::npos);
  Run(lua, "GameObject.Find('UI/Guide'):GetComponent('CutOutGraphic'):ResetMaskSizeZero()");
  // The size was 30 by 40 after the first snippet, so zero can only come from the reset call.
  EXPECT_EQ(guide->mask()->sizeDelta(), engine::Vector2(0, 0));
}

}  // namespace
