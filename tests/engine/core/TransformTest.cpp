/*
 * Checks how transforms place objects in the world and how the tree of parents and children
 * behaves, on live objects in an engine built anew for each test. Objects come from
 * GameObject::Create and are then handled through their transforms. The placement tests set local
 * values and read world values back, or the reverse, and compare them with a small tolerance
 * because rotations round. The tree tests compare pointers and indices exactly, and cover sibling
 * order, lookup by path, refused cycles and inherited activity.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestEngine;

namespace {

// Each axis is checked on its own, so one call can report up to three mismatches. The tolerance is
// absolute, which suits the small coordinates used here.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  TestEngine engine;
};

TEST_F(TransformTest, WorldPlacementComposesParentTranslationRotationAndScale) {
  Transform* parent = GameObject::Create("P")->transform();
  parent->set_localPosition({10, 0, 0});
  parent->set_localEulerAngles({0, 0, 90});
  parent->set_localScale({2, 2, 2});
  Transform* child = GameObject::Create("C", parent)->transform();
  child->set_localPosition({1, 0, 0});
  // Scale applies first, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns by
  // 90 degrees to (0, 2, 0) and moves to (10, 2, 0).
  ExpectNear(child->position(), {10, 2, 0});
  ExpectNear(child->lossyScale(), {2, 2, 2});
  ExpectNear(child->InverseTransformPoint(child->position()), {0, 0, 0});
  // The setter runs the same steps backwards: (10, 4, 0) less the parent's position is (0, 4, 0),
  // turned back (4, 0, 0), halved (2, 0, 0).
  child->set_position({10, 4, 0});
  ExpectNear(child->localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPlacementOnlyWhenAsked) {
  Transform* a = GameObject::Create("A")->transform();
  a->set_localPosition({5, 5, 0});
  a->set_localScale({2, 1, 1});
  Transform* keep = GameObject::Create("Keep")->transform();
  keep->set_localPosition({1, 1, 0});
  Transform* local = GameObject::Create("Local")->transform();
  local->set_localPosition({1, 1, 0});

  keep->SetParent(a, true);
  ExpectNear(keep->position(), {1, 1, 0});
  // The offset from the new parent is (-4, -4, 0), and dividing x by the parent's scale of 2 gives
  // (-2, -4, 0).
  ExpectNear(keep->localPosition(), {-2, -4, 0});
  ExpectNear(keep->lossyScale(), {1, 1, 1});

  local->SetParent(a, false);
  ExpectNear(local->localPosition(), {1, 1, 0});
  // The local values stay and the world place moves: x is 5 + 2 * 1 = 7 and y is 5 + 1 = 6.
  ExpectNear(local->position(), {7, 6, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTripThroughQuaternions) {
  const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 270}, {10, 20, 30}, {350, 100, 5}};
  for (Vector3 e : cases) {
    SCOPED_TRACE(e.ToString());
    Quaternion q = Quaternion::Euler(e);
    // Different angle triples can describe one rotation, so the test compares what the rotations
    // do to a vector, not the angles themselves.
    ExpectNear(Quaternion::Euler(q.eulerAngles()) * Vector3(1, 2, 3), q * Vector3(1, 2, 3));
  }
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3(1, 0, 0), {0, 1, 0});
  ExpectNear(Quaternion::Euler(0, 0, 30).eulerAngles(), {0, 0, 30});
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndSiblingIndexMovesThem) {
  Transform* root = GameObject::Create("Root")->transform();
  Transform* a = GameObject::Create("A", root)->transform();
  Transform* b = GameObject::Create("B", root)->transform();
  Transform* c = GameObject::Create("C", root)->transform();
  EXPECT_EQ(root->childCount(), 3);
  EXPECT_EQ(b->GetSiblingIndex(), 1);
  // The order goes from A, B, C to C, A, B here, and to C, B, A once A is moved last.
  c->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(root->GetChild(1), a);
  a->SetAsLastSibling();
  EXPECT_EQ(root->GetChild(2), a);
  // An index past the end gives null rather than failing.
  EXPECT_EQ(root->GetChild(3), nullptr);
}

TEST_F(TransformTest, FindWalksPathsOfChildNamesIncludingInactiveOnes) {
  Transform* root = GameObject::Create("Root")->transform();
  Transform* mid = GameObject::Create("Mid", root)->transform();
  Transform* leaf = GameObject::Create("Leaf", mid)->transform();
  mid->gameObject()->SetActive(false);
  EXPECT_EQ(root->Find("Mid/Leaf"), leaf);
  EXPECT_EQ(root->Find(""), root);
  // Each step of a path looks at direct children, so a grandchild is not found by its bare name.
  EXPECT_EQ(root->Find("Leaf"), nullptr);
  EXPECT_EQ(root->Find("Mid/Nope"), nullptr);
  // Of two children with one name, the first in sibling order wins, at every step.
  GameObject::Create("Leaf", mid);
  Transform* twin = GameObject::Create("Mid", root)->transform();
  GameObject::Create("Leaf", twin);
  EXPECT_EQ(root->Find("Mid"), mid);
  // Both objects named "Mid" now have a "Leaf", and the first "Mid" has two. The path settles on
  // the first match at each step.
  EXPECT_EQ(root->Find("Mid/Leaf"), leaf);
  EXPECT_EQ(leaf->root(), root);
  EXPECT_TRUE(leaf->IsChildOf(root));
}

TEST_F(TransformTest, AnObjectCannotBecomeItsOwnDescendant) {
  Transform* root = GameObject::Create("Root")->transform();
  Transform* child = GameObject::Create("Child", root)->transform();
  // The call is refused as a whole: neither the root's nor the child's parent link changes.
  root->SetParent(child);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(child->parent(), root);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivatesTheObject) {
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->SetActive(false);
  GameObject* go = GameObject::Create("Go");
  go->transform()->SetParent(hidden->transform());
  EXPECT_FALSE(go->activeInHierarchy());
  // Go's own active flag was not touched by the move, so leaving the inactive parent is enough to
  // make it active again.
  go->transform()->SetParent(nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
}

}  // namespace
