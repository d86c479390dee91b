// Layout groups placing their children during the layout rebuild: padding,
// spacing, alignment, control and force-expand of child sizes, and grids.

#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

#include <vector>

using namespace engine;

namespace {

// Group() builds the hierarchy and fills `children`; Layout() finds the group through the first
// child, so Group() has to run first, and once per test. Layout() can be repeated after settings
// change.
class LayoutGroupTest : public ui_test::UiFixture {
 protected:
  // A group rectangle 300 x 200 with three children of preferred sizes
  // (50, 20), (80, 30) and (30, 40), their own sizes 10 x 10.
  template <class G>
  G* Group() {
    RectTransform* g = UiRect("Group", {0, 0}, {300, 200});
    for (Vector2 pref : {Vector2{50, 20}, Vector2{80, 30}, Vector2{30, 40}}) {
      RectTransform* c = UiRect("C", {0, 0}, {10, 10}, g);
      auto* e = c->gameObject()->AddComponent<LayoutElement>();
      e->set_preferredWidth(pref.x);
      e->set_preferredHeight(pref.y);
      children.push_back(c);
    }
    return g->gameObject()->AddComponent<G>();
  }
  // Each child's rectangle in the group's space: x from the left edge, y down
  // from the top edge.
  struct Placed {
    float x, y, w, h;
  };
  std::vector<Placed> Layout() {
    RectTransform* g = static_cast<RectTransform*>(children.front()->parent());
    // The rebuild runs here and now, so the tests that use Layout() need no engine frame.
    LayoutRebuilder::ForceRebuildLayoutImmediate(g);
    std::vector<Placed> out;
    Rect gr = g->rect();
    for (RectTransform* c : children) {
      Vector3 p = c->localPosition();
      Rect r = c->rect();
      // Local positions count from the group's pivot with y upwards, so x is measured from the
      // group's left edge and y is flipped. In a 200 high group with a centred pivot the top is at
      // 100, and a child whose upper edge is at 80 gets y = 20.
      out.push_back({p.x + r.xMin() - gr.xMin(), gr.yMax() - (p.y + r.yMax()), r.width, r.height});
    }
    return out;
  }
  std::vector<RectTransform*> children;
};

TEST_F(LayoutGroupTest, AHorizontalGroupPlacesPreferredSizesWithPaddingAndSpacing) {
  auto* g = Group<HorizontalLayoutGroup>();
  // The order is left, right, top, bottom, as the sums below show: the first child starts at x = 5
  // and the second at y = 3.
  g->set_padding({5, 7, 3, 4});
  g->set_spacing(10);
  g->set_childForceExpandWidth(false);
  g->set_childForceExpandHeight(false);
  auto p = Layout();
  EXPECT_FLOAT_EQ(p[0].x, 5);
  EXPECT_FLOAT_EQ(p[0].w, 50);
  // Left padding 5, first child 50 and spacing 10 make 65; the next child, 80 wide, and another
  // gap of 10 make 155.
  EXPECT_FLOAT_EQ(p[1].x, 65);
  EXPECT_FLOAT_EQ(p[2].x, 155);
  EXPECT_FLOAT_EQ(p[2].w, 30);
  EXPECT_FLOAT_EQ(p[1].y, 3);
  EXPECT_FLOAT_EQ(p[1].h, 30);
  EXPECT_FLOAT_EQ(g->preferredWidth(), 5 + 50 + 10 + 80 + 10 + 30 + 7);
  // Across the row the tallest child decides: 40, plus the padding above and below.
  EXPECT_FLOAT_EQ(g->preferredHeight(), 3 + 40 + 4);
}

TEST_F(LayoutGroupTest, ForceExpandSharesTheSpareRoomAndAlignmentPlacesTheRest) {
  auto* g = Group<HorizontalLayoutGroup>();
  g->set_childForceExpandHeight(false);
  auto p = Layout();  // 300 - 160 = 140 spare, shared three ways
  // Expansion adds an equal share to every preferred width, so the first child becomes 50 + 46.67
  // = 96.67 wide and the last one ends at the group's right edge.
  EXPECT_NEAR(p[0].w, 50 + 140.0f / 3, 1e-3);
  EXPECT_NEAR(p[2].x + p[2].w, 300, 1e-3);
  g->set_childForceExpandWidth(false);
  g->set_childAlignment(TextAnchor::MiddleCenter);
  p = Layout();
  EXPECT_FLOAT_EQ(p[0].x, 70);  // 140 spare, half before
  // Across the row each child is centred by its own height, here 20 of 200.
  EXPECT_FLOAT_EQ(p[0].y, (200 - 20) / 2.0f);
}

TEST_F(LayoutGroupTest, WithoutControlTheChildrenKeepTheirSizes) {
  auto* g = Group<VerticalLayoutGroup>();
  g->set_childControlWidth(false);
  g->set_childControlHeight(false);
  g->set_childForceExpandHeight(false);
  g->set_spacing(2);
  auto p = Layout();
  for (int i = 0; i < 3; ++i) {
    // With control off, the preferred sizes on the LayoutElements are not applied and the 10 x 10
    // rectangles stay. Each step down is 10 plus the spacing of 2, giving 0, 12 and 24.
    EXPECT_FLOAT_EQ(p[i].w, 10);
    EXPECT_FLOAT_EQ(p[i].h, 10);
    EXPECT_FLOAT_EQ(p[i].y, 12.0f * i);
  }
}

TEST_F(LayoutGroupTest, AVerticalGroupStacksTopToBottomAndSkipsIgnoredChildren) {
  auto* g = Group<VerticalLayoutGroup>();
  g->set_childForceExpandHeight(false);
  g->set_childForceExpandWidth(false);
  children[1]->gameObject()->GetComponent<LayoutElement>()->set_ignoreLayout(true);
  auto p = Layout();
  EXPECT_FLOAT_EQ(p[0].y, 0);
  // The ignored child leaves no gap: the third child follows the first, which is 20 high, and the
  // preferred height is 20 + 40.
  EXPECT_FLOAT_EQ(p[2].y, 20);
  EXPECT_FLOAT_EQ(g->preferredHeight(), 60);
}

TEST_F(LayoutGroupTest, AGridFillsRowsFromTheStartCorner) {
  auto* g = Group<GridLayoutGroup>();
  g->set_cellSize({100, 50});
  g->set_spacing({10, 5});
  g->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
  g->set_constraintCount(2);
  auto p = Layout();
  EXPECT_FLOAT_EQ(p[0].x, 0);
  EXPECT_FLOAT_EQ(p[1].x, 110);
  EXPECT_FLOAT_EQ(p[2].x, 0);
  // The third child wraps to the second row, at cell height 50 plus spacing 5. Two rows make 50 +
  // 5 + 50 = 105.
  EXPECT_FLOAT_EQ(p[2].y, 55);
  EXPECT_FLOAT_EQ(p[2].w, 100);
  EXPECT_FLOAT_EQ(g->preferredHeight(), 105);
  g->set_startCorner(GridLayoutGroup::Corner::UpperRight);
  p = Layout();
  // The corner changes the filling order, not the grid's place: the 210 wide block stays at the
  // left, and the first child takes its right column.
  EXPECT_FLOAT_EQ(p[0].x, 110);
  EXPECT_FLOAT_EQ(p[1].x, 0);
  // Flexible: as many columns as the width holds (300: two of 110 + 100).
  g->set_constraint(GridLayoutGroup::Constraint::Flexible);
  g->set_startCorner(GridLayoutGroup::Corner::UpperLeft);
  p = Layout();
  EXPECT_FLOAT_EQ(p[2].y, 55);
}

}  // namespace

namespace {

TEST_F(LayoutGroupTest, AChangedSettingIsLaidOutByTheFrame) {
  auto* g = Group<HorizontalLayoutGroup>();
  // With expansion on, the wider spacing would also shrink the children, and the second one would
  // not move by exactly 20.
  g->set_childForceExpandWidth(false);
  engine.Step();
  float before = children[1]->localPosition().x;
  g->set_spacing(20);
  engine.Step();
  // One gap lies before the second child, so it moves by the whole change from 0 to 20.
  EXPECT_FLOAT_EQ(children[1]->localPosition().x - before, 20);
}

}  // namespace
