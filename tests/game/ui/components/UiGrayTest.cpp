// Greying out with the material "Gray" of the bundle "sharemats", and the
// immediate content size, on a panel loaded from its bundle.

#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "game/scripting/LuaTools.h"
#include "game/scripting/Util.h"
#include "tests/game/ui/panels/PanelFixture.h"

namespace {

using engine::GameObject;
using panel_tests::PanelNode;
using panel_tests::Square;

// Checks greying of graphics and the size a ContentSizeFitter gives, on a panel opened through the
// panel manager. SetUp describes the panel as JSON, with a button, a plain image and a group that
// holds one active and one inactive image, then opens it and keeps its transform. The helpers look
// children up by a path relative to that transform, so they work only after SetUp. Greying is
// recognised by the name of the material set on an image.
class UiGrayTest : public panel_tests::PanelTest {
 protected:
  UiGrayTest() : PanelTest("MakePanel('GreyPanel')") {}
  void SetUp() override {
    std::string children = Square("Btn", 0, 0, R"({"type": "Button"})") + "," + Square("Pic", 200, 0) + "," +
                           R"({"name": "Group", "transform": {"type": "RectTransform"}, "children": [)" +
                           Square("Icon", 0, 0) + "," +
                           R"({"name": "Off", "active": false, "transform": {"type": "RectTransform"},
                               "components": [{"type": "CanvasMesh"}, {"type": "Image"}]}]})";
    // The bundle "grey" holds the template GreyPanel, which Open('Grey') asks for by the short
    // name. No sounds are given, and "sharemats" goes in as an extra bundle.
    Start({{"grey", PanelNode("GreyPanel", children)}}, {},
          {{"sharemats", {{"Gray", "Material", R"({"shader": "UI/Default", "keywords": ["GRAY"]})"}}}});
    Do("Open('Grey')");
    panel = pm().Find("GreyPanel")->transform();
    ASSERT_NE(res->LoadMaterialSync("sharemats", "Gray"), nullptr);  // the bundle must be open
  }
  engine::Image* Img(const char* path) { return panel->Find(path)->gameObject()->GetComponent<engine::Image>(); }
  GameObject* Go(const char* path) { return panel->Find(path)->gameObject(); }
  // An image without a material of its own gives "-", so a test can tell that greying was undone
  // and not just changed.
  static std::string MaterialName(engine::Image* i) { return i->hasCustomMaterial() ? i->material()->name() : "-"; }

  engine::Transform* panel = nullptr;
};

TEST_F(UiGrayTest, GreyingAButtonTreeSetsTheMaterialAndTheButtonsState) {
  // The first two flags are switched together: true, false greys the image and disables the
  // button, false, true takes the material away and enables it again.
  LuaFramework::Util::GrayAndCancelClick(Go("Btn"), true, false, false);
  EXPECT_EQ(MaterialName(Img("Btn")), "Gray");
  EXPECT_FALSE(Go("Btn")->GetComponent<engine::Button>()->interactable());
  LuaFramework::Util::GrayAndCancelClick(Go("Btn"), false, true, false);
  EXPECT_EQ(MaterialName(Img("Btn")), "-");
  EXPECT_TRUE(Go("Btn")->GetComponent<engine::Button>()->interactable());
}

TEST_F(UiGrayTest, RecursiveGreyingReachesInactiveGraphicsOnlyThroughUtil) {
  // This call has to come first. It skips the inactive image, and the same call through Util below
  // greys that one too; the other way round the difference could not be seen.
  LuaFramework::LuaTools::GrayAndCancelClick(Go("Group"), true, false, true);
  EXPECT_EQ(MaterialName(Img("Group/Icon")), "Gray");
  EXPECT_EQ(MaterialName(Img("Group/Off")), "-");
  EXPECT_FALSE(Img("Group/Icon")->raycastTarget()) << "no button: the first graphic stops taking touches";
  LuaFramework::Util::GrayAndCancelClick(Go("Group"), true, false, true);
  EXPECT_EQ(MaterialName(Img("Group/Off")), "Gray");
  LuaFramework::LuaTools::Gray(Go("Pic"), true, false);
  EXPECT_EQ(MaterialName(Img("Pic")), "Gray");
}

TEST_F(UiGrayTest, TheContentSizeFollowsTheFitterPerAxis) {
  GameObject* pic = Go("Pic");
  auto* le = pic->AddComponent<engine::LayoutElement>();
  // All four values differ, so a mix-up of axis or mode shows in the result. MinSize across takes
  // the 10 and PreferredSize down takes the 30.
  le->set_minWidth(10);
  le->set_preferredWidth(50);
  le->set_minHeight(5);
  le->set_preferredHeight(30);
  auto* fitter = pic->AddComponent<engine::ContentSizeFitter>();
  fitter->set_horizontalFit(engine::ContentSizeFitter::FitMode::MinSize);
  fitter->set_verticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
  EXPECT_EQ(Run(lua, "return LuaTools.GetContSizeImmediate(GreyPanel.transform:Find('Pic'))")[0],
            engine::script::ScriptValue(engine::Vector2(10, 30)));
  EXPECT_EQ(Run(lua, "return LuaFramework.Util.GetContSizeImmediate(GreyPanel.transform:Find('Pic'))")[0],
            engine::script::ScriptValue(engine::Vector2(10, 30)));
  // A null transform gives a zero size rather than an error.
  EXPECT_EQ(LuaFramework::LuaTools::GetContSizeImmediate(nullptr), engine::Vector2(0, 0));
}

}  // namespace
