/*
 * Places a child rect under a 200 x 100 parent and compares its local rect, world corners and
 * anchored position with numbers worked out by hand. The fixture starts an engine and builds both
 * rects before each test; a test then sets anchors, pivot, size and position and reads the results
 * straight back. No test steps the engine, so a setter on the child or the parent must show in the
 * next getter. Local rects are measured from the pivot, while anchored positions are measured from
 * the anchors.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using testing_support::TestEngine;

namespace {

// The cast relies on the RectTransform passed to Create becoming the object's transform. With no
// parent the rect is a root.
RectTransform* MakeRect(const char* name, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent, std::make_unique<RectTransform>());
  return static_cast<RectTransform*>(go->transform());
}

// A 200 x 100 parent centred on the origin.
class RectTransformTest : public ::testing::Test {
 protected:
  RectTransformTest() {
    parent = MakeRect("Parent");
    parent->set_sizeDelta({200, 100});
    child = MakeRect("Child", parent);
  }
  // Members are initialised before the constructor body runs, so the engine is already up when the
  // body creates the two objects.
  TestEngine engine;
  RectTransform* parent;
  RectTransform* child;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

struct PlacementCase {
  const char* name;
  // Anchors and pivot are fractions, of the parent and of the rect itself; anchored and sizeDelta
  // are in units. The size is the anchor span times the parent size, plus sizeDelta: a full
  // stretch with -20 is 200 - 20 = 180 wide.
  Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
  Rect rect;           // expected local rect
  Vector3 bottomLeft;  // expected world bottom-left corner
};

TEST_F(RectTransformTest, RectAndCornersFollowAnchorsPivotAndOffsets) {
  // In the top-right case the anchor is at (100, 50), so an offset of (-10, -5) puts the pivot at
  // (90, 45). That pivot is the rect's own top-right corner, so the bottom-left one is 40 and 20
  // lower, at (50, 25).
  const PlacementCase cases[] = {
      {"centred fixed size",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {40, 20},
       {-20, -10, 40, 20},
       {-20, -10, 0}},
      {"bottom-left corner, pivot at its corner",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 5},
       {40, 20},
       {0, 0, 40, 20},
       {-90, -45, 0}},
      {"top-right corner, pivot at its corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -5},
       {40, 20},
       {-40, -20, 40, 20},
       {50, 25, 0}},
      {"stretched over the parent",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {-100, -50, 200, 100},
       {-100, -50, 0}},
      {"stretched with a 10 unit margin",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -20},
       {-90, -40, 180, 80},
       {-90, -40, 0}},
      {"stretched horizontally only",
       {0, 0.5f},
       {1, 0.5f},
       {0.5f, 0},
       {0, 0},
       {0, 30},
       {-100, 0, 200, 30},
       {-100, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One child serves all the cases, so each case must set all five properties or it would
    // inherit values from the case before.
    child->set_anchorMin(c.anchorMin);
    child->set_anchorMax(c.anchorMax);
    child->set_pivot(c.pivot);
    child->set_sizeDelta(c.sizeDelta);
    child->set_anchoredPosition(c.anchored);
    ExpectRect(child->rect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    // Corners run clockwise from the bottom left: 0 is bottom left, 1 top left, 2 top right. Hence
    // the width is taken from 2 and 0, and the height from 1 and 0.
    auto corners = child->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, c.bottomLeft.x, 1e-4);
    EXPECT_NEAR(corners[0].y, c.bottomLeft.y, 1e-4);
    EXPECT_NEAR(corners[2].x - corners[0].x, c.rect.width, 1e-4);
    EXPECT_NEAR(corners[1].y - corners[0].y, c.rect.height, 1e-4);
    EXPECT_EQ(child->anchoredPosition(), c.anchored);
  }
}

TEST_F(RectTransformTest, SizingAStretchedRectToAnExactSizeGivesANegativeSizeDelta) {
  child->set_anchorMin({0, 0});
  child->set_anchorMax({1, 1});
  // The size-setting helper scripts use: size delta = size - parent size x anchor span.
  Rect p = child->parentRect();
  Vector2 span = child->anchorMax() - child->anchorMin();
  // The parent spans 200 x 100 and the anchors cover all of it, so this gives 150 - 200 = -50 and
  // 80 - 100 = -20.
  child->set_sizeDelta({150 - p.width * span.x, 80 - p.height * span.y});
  EXPECT_EQ(child->sizeDelta(), Vector2(-50, -20));
  ExpectRect(child->rect(), -75, -40, 150, 80);

  RectTransform* other = MakeRect("Other", parent);
  other->set_anchorMin({0, 0});
  other->set_anchorMax({1, 1});
  // Each call sizes one axis and must leave the other alone; together they must reach the same
  // delta as the formula above.
  other->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
  other->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 80);
  EXPECT_EQ(other->sizeDelta(), Vector2(-50, -20));
}

TEST_F(RectTransformTest, ResizingTheParentKeepsTheAnchoredPositionOfChildren) {
  child->set_anchorMin({1, 1});
  child->set_anchorMax({1, 1});
  child->set_anchoredPosition({-10, -10});
  // The anchor is the parent's top-right corner at x = 100, and 10 back from it is 90.
  EXPECT_FLOAT_EQ(child->localPosition().x, 90);
  parent->set_sizeDelta({400, 300});
  EXPECT_EQ(child->anchoredPosition(), Vector2(-10, -10));
  // The corner has moved to (200, 150), so the same offset of -10 now lands on (190, 140).
  EXPECT_FLOAT_EQ(child->localPosition().x, 190);
  EXPECT_FLOAT_EQ(child->localPosition().y, 140);
}

TEST_F(RectTransformTest, GrandchildrenOfAStretchedChildFollowAParentResize) {
  child->set_anchorMin({0, 0});
  child->set_anchorMax({1, 1});
  child->set_sizeDelta({0, 0});
  RectTransform* leaf = MakeRect("Leaf", child);
  leaf->set_anchorMin({0, 0});
  leaf->set_anchorMax({0, 0});
  leaf->set_pivot({0, 0});
  leaf->set_anchoredPosition({5, 5});
  parent->set_sizeDelta({300, 100});
  // The resize has to pass through the stretched child: its left edge moves from -100 to -150, and
  // the leaf sits 5 inside it.
  EXPECT_NEAR(leaf->GetWorldCorners()[0].x, -145, 1e-4);
  EXPECT_EQ(leaf->anchoredPosition(), Vector2(5, 5));
}

TEST_F(RectTransformTest, ChangingThePivotMovesTheRectAroundTheAnchoredPosition) {
  child->set_sizeDelta({40, 20});
  child->set_anchoredPosition({10, 0});
  child->set_pivot({0, 0});
  EXPECT_EQ(child->anchoredPosition(), Vector2(10, 0));
  // With the pivot at the bottom-left corner the rect starts at the anchored point. Its left edge
  // moves from 10 - 20 = -10 to 10, while the anchored position stays the same.
  ExpectRect(child->rect(), 0, 0, 40, 20);
  EXPECT_NEAR(child->GetWorldCorners()[0].x, 10, 1e-4);
}

TEST_F(RectTransformTest, OffsetsDescribeTheCornersRelativeToTheAnchors) {
  child->set_anchorMin({0, 0});
  child->set_anchorMax({1, 1});
  child->set_offsetMin({10, 20});
  child->set_offsetMax({-30, -40});
  // The left edge is -100 + 10 = -90 and the right one 100 - 30 = 70; the bottom is -50 + 20 = -30
  // and the top 50 - 40 = 10. That makes 160 x 40, here measured from the central pivot.
  ExpectRect(child->rect(), -80, -20, 160, 40);
  EXPECT_EQ(child->offsetMin(), Vector2(10, 20));
  EXPECT_EQ(child->offsetMax(), Vector2(-30, -40));
  EXPECT_NEAR(child->GetWorldCorners()[0].x, -90, 1e-4);
  EXPECT_NEAR(child->GetWorldCorners()[0].y, -30, 1e-4);
}

TEST_F(RectTransformTest, ScaleAndPositionOfTheParentApplyToWorldCorners) {
  parent->set_localScale({2, 2, 1});
  parent->set_localPosition({100, 0, 0});
  child->set_sizeDelta({10, 10});
  auto c = child->GetWorldCorners();
  // The child's half width of 5 doubles to 10 around the parent's x of 100.
  EXPECT_NEAR(c[0].x, 90, 1e-4);
  EXPECT_NEAR(c[2].x, 110, 1e-4);
  EXPECT_NEAR(c[2].y, 10, 1e-4);
}

TEST_F(RectTransformTest, ReplacingAPlainTransformKeepsThePlacementAndMakesARect) {
  GameObject* go = GameObject::Create("Plain", parent);
  go->transform()->set_localPosition({7, 8, 0});
  RectTransform* rt = EnsureRectTransform(go);
  ASSERT_TRUE(go->transform()->isRect());
  EXPECT_EQ(rt, go->transform());
  EXPECT_EQ(rt->localPosition(), Vector3(7, 8, 0));
  EXPECT_EQ(rt->anchoredPosition(), Vector2(7, 8));
  // A second call finds a rect already in place and must return that one rather than replace it
  // again.
  EXPECT_EQ(EnsureRectTransform(go), rt);
}

TEST_F(RectTransformTest, InsetFromAnEdgeAnchorsToThatEdge) {
  child->set_pivot({0.5f, 0.5f});
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 50);
  auto c = child->GetWorldCorners();
  // The left edge is -100 + 10 = -90, and a width of 50 ends at -40.
  EXPECT_NEAR(c[0].x, -90, 1e-4);
  EXPECT_NEAR(c[2].x, -40, 1e-4);
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 20);
  c = child->GetWorldCorners();
  // The inset counts down from the parent's top at 50, giving 45, and the height of 20 ends at 25.
  EXPECT_NEAR(c[1].y, 45, 1e-4);
  EXPECT_NEAR(c[0].y, 25, 1e-4);
}

}  // namespace
