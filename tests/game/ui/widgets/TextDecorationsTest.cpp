// Underline and TextSpacing checked on the text meshes they edit, SceneText
// on its group of world texts.

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "game/ui/widgets/SceneText.h"
#include "game/ui/widgets/TextSpacing.h"
#include "game/ui/widgets/Underline.h"
#include "tests/game/ui/widgets/WidgetFixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Widgets are built in the scene and their results read back from meshes and components. MakeText
// gives the first two tests a text of font size 20 in a 600 x 300 rectangle at the canvas centre.
// Those tests set the component's properties first, call engine.Step() so the graphics rebuild,
// and then read vertices through MeshOf. The scene text test needs no step, since setting a
// property reaches the child components at once.
class TextDecorationsTest : public widgets_test::WidgetFixture {
 protected:
  engine::Text* MakeText(const std::string& name, const std::string& s) {
    auto* rt = UiRect(name, {0, 0}, {600, 300});
    auto* t = rt->gameObject()->AddComponent<engine::Text>();
    t->set_fontSize(20);
    t->set_text(s);
    return t;
  }
};

TEST_F(TextDecorationsTest, UnderlineAddsOneBarPerLineAtTheHeightOfItsFirstCharacter) {
  struct Case {
    const char* text;
    int lines;
    bool useColor;
  } cases[] = {{"abc", 1, false}, {"ab\ncd\nef", 3, false}, {"one\ntwo", 2, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Text* text = MakeText("T" + std::to_string(n++), c.text);
    auto* u = text->gameObject()->AddComponent<Underline>();
    u->set_UseColor(c.useColor);
    u->set_Color({10, 20, 30, 255});
    text->set_color(engine::Color(1, 0, 0, 1));
    engine.Step();
    const engine::Mesh& m = MeshOf(text);
    const int chars = static_cast<int>(engine::TextGenerator::Decode(c.text).size());
    // The bars are appended behind the characters' quads, and a newline has a quad too:
    // "ab\ncd\nef" has 8 characters and 3 lines, so 32 + 12 = 44 vertices.
    ASSERT_EQ(m.vertexCount(), 4 * chars + 4 * c.lines);
    ASSERT_EQ(m.triangles().size(), size_t(6 * chars + 6 * c.lines));
    const auto& v = m.vertices();
    const auto& lines = text->cachedTextGenerator().lines();
    ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
    for (int i = 0; i < c.lines; ++i) {
      int first = lines[i].startCharIdx;
      int last = i + 1 < c.lines ? lines[i + 1].startCharIdx - 1 : chars - 1;
      int bar = 4 * chars + 4 * i;
      Vector3 bl = v[4 * first + 3], br = v[4 * last + 2];
      EXPECT_FLOAT_EQ(v[bar].x, bl.x);
      // The bar's top edge lies 2 below the first character's bottom left corner and its lower
      // edge 4 below it. The right end takes its x from the last character but keeps this height.
      EXPECT_FLOAT_EQ(v[bar].y, bl.y - 2);
      EXPECT_FLOAT_EQ(v[bar + 1].x, br.x);
      EXPECT_FLOAT_EQ(v[bar + 1].y, bl.y - 2);
      EXPECT_FLOAT_EQ(v[bar + 2].y, bl.y - 4);
      EXPECT_FLOAT_EQ(v[bar + 3].x, bl.x);
      engine::Color32 col = m.colors32()[bar];
      // The widget's own colour is set in all cases but counts when UseColor is on; otherwise the
      // bar follows the text's red.
      EXPECT_EQ(col, c.useColor ? engine::Color32(10, 20, 30, 255) : engine::Color32(255, 0, 0, 255));
    }
  }
}

TEST_F(TextDecorationsTest, SpacingMovesEachCharacterByItsPlaceInTheLine) {
  const std::string s = "abc\nde";
  engine::Text* plain = MakeText("Plain", s);
  engine::Text* spaced = MakeText("Spaced", s);
  spaced->gameObject()->AddComponent<TextSpacing>()->set_textSpacing(3);
  engine.Step();
  const auto& a = MeshOf(plain).vertices();
  const auto& b = MeshOf(spaced).vertices();
  ASSERT_EQ(a.size(), b.size());
  const float expected[] = {0, 3, 6, 9, 0, 3};  // the newline is the fourth character of line 0
  for (int q = 0; q < 6; ++q) {
    SCOPED_TRACE(q);
    // Differences against the unspaced twin cancel out the glyph widths and the alignment. With a
    // spacing of 3, "c" at place 2 moves by 6, and "d" starts again at 0 on the new line.
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(b[4 * q + k].x - a[4 * q + k].x, expected[q]);
  }
}

TEST_F(TextDecorationsTest, SceneTextSetsEveryMeshAndLayersTheOrders) {
  engine::GameObject* root = engine::GameObject::Create("Label");
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* go = engine::GameObject::Create("T" + std::to_string(i), root->transform());
    go->AddComponent<engine::MeshRenderer>();
    go->AddComponent<engine::TextMesh>();
    // An inactive child has to receive the text and order as well, which is why the lookups below
    // pass true.
    if (i == 2) go->SetActive(false);
  }
  auto* st = root->AddComponent<SceneText>();
  st->set_text("hp");
  st->set_fontSize(30);
  st->set_sortingOrder(10);
  EXPECT_EQ(st->text(), "hp");
  EXPECT_EQ(st->fontSize(), 30);
  std::vector<int> orders;
  for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>(true)) orders.push_back(r->sortingOrder());
  // The first renderer gets the order that was set and the later ones get one less, here 10 - 1 =
  // 9.
  EXPECT_EQ(orders, (std::vector<int>{10, 9, 9}));
  for (auto* t : root->GetComponentsInChildren<engine::TextMesh>(true)) EXPECT_EQ(t->text(), "hp");

  // Without child meshes the getters fall back to an empty string and zero.
  auto* empty = engine::GameObject::Create("Empty")->AddComponent<SceneText>();
  EXPECT_EQ(empty->text(), "");
  EXPECT_EQ(empty->fontSize(), 0);
  EXPECT_EQ(empty->sortingOrder(), 0);
}

}  // namespace
