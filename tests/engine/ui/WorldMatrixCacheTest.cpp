// The cached world placement of transforms (and the cached rectangles of
// rectangle transforms) must match a fresh computation after every kind of
// change, for the changed object and all its descendants.

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// The world matrix from the local placements up the chain, with no cache.
Matrix4x4 FreshWorld(const Transform* t) {
  Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  const Transform* p = t->parent();
  // The parent goes on the left, so a point passes through the local placement first and then
  // outward through each ancestor. Keep this order of multiplication: ExpectMatches compares the
  // floats exactly, and another grouping could round differently.
  return p ? FreshWorld(p) * local : local;
}

// World rotation from the local rotations alone, parent first. Scale plays no part in it, so it is
// held against rotation() and not taken out of the matrix.
Quaternion FreshRotation(const Transform* t) {
  const Transform* p = t->parent();
  return p ? FreshRotation(p) * t->localRotation() : t->localRotation();
}

// The rectangle from the layout fields up the chain of rectangles, no cache.
engine::Rect FreshRect(const Transform* t) {
  // A missing or plain parent counts as an empty rectangle, so the anchors of a child under it add
  // nothing and its size is its sizeDelta.
  if (!t || !t->isRect()) return {};
  const auto* rt = static_cast<const RectTransform*>(t);
  engine::Rect parent = FreshRect(t->parent());
  Vector2 amin = rt->anchorMin(), amax = rt->anchorMax(), pivot = rt->pivot(), delta = rt->sizeDelta();
  // The anchors take a share of the parent and sizeDelta is added to it. Under the 400 x 300 root,
  // anchors from (0.1, 0.2) to (0.9, 0.7) give 320 x 150 before sizeDelta.
  Vector2 size{parent.width * (amax.x - amin.x) + delta.x, parent.height * (amax.y - amin.y) + delta.y};
  // The rectangle is measured from its pivot: a pivot of (0, 1) puts the origin at the top-left
  // corner, with x at 0 and y at minus the height.
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Compares without a tolerance, so the cached values must be the very floats that the fresh
// computation yields. A failed assertion leaves this function but not the caller's loop, so the
// remaining transforms are still checked; step names the change in the message.
void ExpectMatches(const char* step, const Transform* t) {
  Matrix4x4 fresh = FreshWorld(t), cached = t->localToWorldMatrix();
  Matrix4x4 freshInverse = fresh.inverse(), cachedInverse = t->worldToLocalMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(cached.m[r][c], fresh.m[r][c])
          << step << ": " << t->gameObject()->name() << " [" << r << "][" << c << "]";
      ASSERT_EQ(cachedInverse.m[r][c], freshInverse.m[r][c]) << step << ": inverse of " << t->gameObject()->name();
    }
  if (t->isRect()) {
    engine::Rect cachedRect = static_cast<const RectTransform*>(t)->rect(), freshRect = FreshRect(t);
    ASSERT_TRUE(cachedRect.x == freshRect.x && cachedRect.y == freshRect.y && cachedRect.width == freshRect.width &&
                cachedRect.height == freshRect.height)
        << step << ": rectangle of " << t->gameObject()->name();
  }
  // The comparison goes component by component, so a negated quaternion counts as a mismatch even
  // though it is the same rotation.
  Quaternion q = t->rotation(), f = FreshRotation(t);
  ASSERT_TRUE(q.x == f.x && q.y == f.y && q.z == f.z && q.w == f.w) << step << ": " << t->gameObject()->name();
}

// The cast is unchecked: pass only objects whose transform is a rectangle. In the chain built
// below, chain[4] does not qualify until a step replaces its transform.
RectTransform* AsRect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

TEST(WorldMatrixCacheTest, CachedPlacementAndRectanglesFollowEveryChange) {
  TestEngine engine;
  // A deep chain of rectangles, one plain transform in the middle, and a
  // second tree to move things into.
  std::vector<GameObject*> chain;
  GameObject* root = GameObject::Create("Root", nullptr, std::make_unique<RectTransform>());
  AsRect(root)->set_sizeDelta({400, 300});
  chain.push_back(root);
  // Each object is the child of the one before, so a change at the root has to reach seven levels
  // down. The plain link at 4 gives the rectangle below it a parent without a rectangle.
  for (int i = 1; i < 8; ++i) {
    GameObject* go = i == 4 ? GameObject::Create("Plain4", chain.back()->transform())
                            : GameObject::Create("R" + std::to_string(i), chain.back()->transform(),
                                                 std::make_unique<RectTransform>());
    if (go->transform()->isRect()) {
      // Anchors that are apart tie the size to the parent's, so resizing one rectangle must also
      // refresh the cached rectangles below it.
      AsRect(go)->set_anchorMin({0.1f, 0.2f});
      AsRect(go)->set_anchorMax({0.9f, 0.7f});
      AsRect(go)->set_anchoredPosition({3.0f * static_cast<float>(i), -2.0f});
    }
    // A different angle at each depth makes a skipped ancestor show up in the result.
    go->transform()->set_localEulerAngles({0, 0, 5.0f * static_cast<float>(i)});
    chain.push_back(go);
  }
  GameObject* sibling = GameObject::Create("Sibling", root->transform(), std::make_unique<RectTransform>());
  GameObject* other = GameObject::Create("Other", nullptr, std::make_unique<RectTransform>());
  other->transform()->set_localPosition({50, -20, 3});
  // Uneven scale sets this tree apart from the first, so moving a subtree into it changes what its
  // world placement is built from.
  other->transform()->set_localScale({2, 0.5f, 1});
  GameObject* otherChild = GameObject::Create("OtherChild", other->transform(), std::make_unique<RectTransform>());

  // Looks the transforms up again on each call, because one step replaces the transform of
  // chain[4] and a list saved earlier could hold the old one.
  auto all = [&] {
    std::vector<const Transform*> ts;
    for (GameObject* go : chain) ts.push_back(go->transform());
    for (GameObject* go : {sibling, other, otherChild}) ts.push_back(go->transform());
    return ts;
  };
  // These three pointers are kept through all steps, which works because chain[4] is the one
  // object whose transform is replaced.
  Transform* t1 = chain[1]->transform();
  Transform* t3 = chain[3]->transform();
  Transform* t6 = chain[6]->transform();
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps run in order on the same objects, and each starts from what the last one left: the
  // move back under chain[2] needs the earlier move under otherChild. A new step may go anywhere
  // its objects still fit, since expected values are computed afresh.
  const std::vector<Step> steps = {
      {"root moved",
       [&] {
         root->transform()->set_localPosition({7, 8, 9});
       }},
      {"root rotated",
       [&] {
         root->transform()->set_localRotation(Quaternion::Euler({10, 20, 30}));
       }},
      {"root scaled",
       [&] {
         root->transform()->set_localScale({1.5f, 2, 1});
       }},
      {"middle moved in world",
       [&] {
         t3->set_position({-4, 6, 1});
       }},
      {"middle rotated in world",
       [&] {
         t3->set_rotation(Quaternion::Euler({0, 0, -40}));
       }},
      {"deep translated and rotated",
       [&] {
         t6->Translate({1, 2, 3});
         t6->Rotate({0, 15, 0});
       }},
      {"root size changed (anchored children move)",
       [&] {
         // The share of chain[1] goes from 320 x 150 to 480 x 50, though none of its own fields is
         // touched.
         AsRect(root)->set_sizeDelta({600, 100});
       }},
      {"anchors changed",
       [&] {
         AsRect(chain[1])->set_anchorMin({0, 0});
       }},
      {"pivot changed",
       [&] {
         AsRect(chain[2])->set_pivot({0, 1});
       }},
      {"offsets changed",
       [&] {
         AsRect(chain[1])->set_offsetMax({-10, -20});
       }},
      {"inset from an edge",
       [&] { AsRect(chain[2])->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 30); }},
      {"plain transform replaced by a rectangle", [&] { EnsureRectTransform(chain[4]); }},
      {"middle reparented keeping world placement", [&] { t3->SetParent(otherChild->transform(), true); }},
      {"reparented back keeping local placement", [&] { t3->SetParent(chain[2]->transform(), false); }},
      {"subtree moved to the scene root", [&] { t1->SetParent(nullptr, true); }},
      {"subtree moved under a sibling", [&] { t1->SetParent(sibling->transform(), false); }},
      {"new parent moved",
       [&] {
         // By now chain[1] and everything under it hang from the sibling, so this move must reach
         // them as well.
         sibling->transform()->set_localPosition({-30, 40, 0});
       }},
      {"sibling order changed", [&] { sibling->transform()->SetAsFirstSibling(); }},
      {"children detached", [&] { chain[5]->transform()->DetachChildren(); }},
      {"other tree scaled",
       [&] {
         other->transform()->set_localScale({1, 1, 4});
       }},
  };
  // Besides checking the start, this fills the caches. Without filled caches the first change
  // would have nothing stale to expose.
  for (const Transform* t : all()) ExpectMatches("initial", t);
  for (const Step& step : steps) {
    step.change();
    for (const Transform* t : all()) ExpectMatches(step.name, t);
    // Re-read inside out, so that caches deep down fill before those above.
    auto ts = all();
    for (auto it = ts.rbegin(); it != ts.rend(); ++it) ExpectMatches(step.name, *it);
  }
}

}  // namespace
