// The recycling list with a C++ data source: layout along both axes, the
// pool by identifier, live cells for huge lists, jumps and their curves,
// the anchored refresh.

#include "engine/scroll/ScrollList.h"

#include "engine/EngineTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/scroll/ScrollTween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::GameObject;
using engine::ScrollCell;
using engine::ScrollList;
using engine::Vector2;

namespace {

// A cell whose only addition is a count of Awake calls, which tells the tests how many cells were
// ever built, as opposed to reused.
class TestCell final : public ScrollCell {
 public:
  std::string_view TypeName() const override { return "TestCell"; }
  static std::string_view StaticTypeName() { return "TestCell"; }
  void Awake() override { ++awakes; }
  // Shared by all tests in the process, so the fixture's constructor has to zero it.
  static inline int awakes = 0;
};

// Items of size unit + (i mod 3) * unit (unit 10 unless set); even items use
// template A, odd ones B.
class Source final : public engine::Behaviour, public engine::ScrollDataSource {
 public:
  std::string_view TypeName() const override { return "Source"; }
  int count = 0;
  float unit = 10.0f;
  TestCell* a = nullptr;
  TestCell* b = nullptr;
  // Each index the list asked for, in order and with repeats. Nothing clears it, so its size is
  // the total number of cell requests since the fixture was built.
  std::vector<int> bound;
  int GetNumberOfCells(ScrollList&) override { return count; }
  float GetCellViewSize(ScrollList&, int i) override { return unit + static_cast<float>(i % 3) * unit; }
  // Records the request, then lets the list choose between a pooled cell and a new one for the
  // template. The parity rule here is what the pool test checks cellIdentifier against.
  ScrollCell* GetCellView(ScrollList& list, int i, int) override {
    bound.push_back(i);
    return list.GetCellView(i % 2 ? b : a);
  }
};

class ScrollListTest : public ::testing::Test {
 protected:
  ScrollListTest() {
    engine::RegisterEngineTypes();
    engine::ComponentRegistry::Instance().Register<TestCell>();
    // Zeroed before the templates are built: each template is a live TestCell that wakes once, so
    // every test begins with a count of 2.
    TestCell::awakes = 0;
    GameObject* go = GameObject::Create("List", nullptr, std::make_unique<engine::RectTransform>());
    static_cast<engine::RectTransform*>(go->transform())->set_sizeDelta({100, 100});
    list = go->AddComponent<ScrollList>();
    source = go->AddComponent<Source>();
    source->a = Template("A");
    source->b = Template("B");
  }
  TestCell* Template(const std::string& id) {
    GameObject* t = GameObject::Create(id, nullptr, std::make_unique<engine::RectTransform>());
    auto* c = t->AddComponent<TestCell>();
    c->cellIdentifier = id;
    return c;
  }
  // Data indices of the active cells in list order, with -1 standing for a slot whose cell is
  // gone.
  std::vector<int> Active() const {
    std::vector<int> out;
    for (const auto& c : list->activeCells()) out.push_back(c ? c->dataIndex : -1);
    return out;
  }
  // The count is set before ReloadData so that the reload sees it. Calling this again lays the
  // list out afresh with whatever direction, spacing and padding are set by then.
  void Start(int count) {
    source->count = count;
    list->set_dataSource(source);
    list->ReloadData();
  }

  testing_support::TestEngine engine;
  ScrollList* list;
  Source* source;
};

TEST_F(ScrollListTest, ItemsAreLaidOutWithPaddingAndSpacingAlongEitherAxis) {
  struct Case {
    ScrollList::Direction dir;
    Vector2 (*where)(engine::RectTransform*);
    // Vertical: 5, then 5 + 10 + 5 = 20, then 20 + 20 + 5 = 45, negated because y points up while
    // the list runs down. Horizontal starts from the left padding instead: 3, 18, 43.
    std::vector<float> starts;
  } cases[] = {
      {ScrollList::Direction::Vertical, [](engine::RectTransform* r) { return r->anchoredPosition(); }, {-5, -20, -45}},
      {ScrollList::Direction::Horizontal, [](engine::RectTransform* r) { return r->anchoredPosition(); }, {3, 18, 43}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dir));
    list->scrollDirection = c.dir;
    list->spacing = 5;
    list->padding = {3, 4, 5, 6};  // left, right, top, bottom
    Start(3);
    ASSERT_EQ(Active(), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
      auto* rt = static_cast<engine::RectTransform*>(list->activeCells()[i]->transform());
      Vector2 at = c.where(rt);
      EXPECT_FLOAT_EQ(c.dir == ScrollList::Direction::Vertical ? at.y : at.x, c.starts[i]);
    }
    // 10 + 20 + 30 items, two gaps of 5, padding 5 + 6 (or 3 + 4).
    float content = c.dir == ScrollList::Direction::Vertical ? 5 + 60 + 10 + 6 : 3 + 60 + 10 + 4;
    // The content is 81 or 77 long, both shorter than the view of 100, so the scroll range has to
    // be 0 and not negative.
    EXPECT_FLOAT_EQ(list->scrollSize(), content - 100 > 0 ? content - 100 : 0);
  }
}

TEST_F(ScrollListTest, CellsComeBackFromThePoolOfTheirOwnTemplate) {
  Start(1000);
  int made = TestCell::awakes;
  // Moves from 0 to 1443 in steps shorter than the view, so some cells leave and others enter
  // while part of the view stays.
  for (int step = 0; step < 40; ++step) list->set_scrollPosition(step * 37.0f);
  for (const auto& c : list->activeCells()) EXPECT_EQ(c->cellIdentifier, c->dataIndex % 2 ? "B" : "A");
  // Only enough cells for one view of each kind were ever made.
  EXPECT_LE(TestCell::awakes - made, 2 * list->activeCellCount() + 2);
  // Each cell ever woken must be accounted for: the 2 templates, those on show and those waiting
  // in the pool. A cell dropped instead of pooled would break the sum.
  EXPECT_EQ(TestCell::awakes, 2 + list->activeCellCount() + list->pooledCellCount());
}

TEST_F(ScrollListTest, AHugeListKeepsOnlyTheViewAndTheMarginAlive) {
  list->lookAheadBefore = 20;
  list->lookAheadAfter = 20;
  Start(100000);
  list->set_scrollPosition(1000000);
  // The view of 100 plus 40 of margin holds at most 140 / 10 + 2 items.
  EXPECT_LE(list->activeCellCount(), 16);
  EXPECT_GE(list->activeCellCount(), 7);
  // Covers both the reload at the top and the jump, so neither may walk through the items in
  // between.
  EXPECT_LE(source->bound.size(), 40u);
  int first = list->activeCells().front()->dataIndex;
  // The margin begins at 1000000 - 20 = 999980. Groups of three items are 60 long, so item 49998
  // starts at 999960 and item 49999 spans 999970 to 999990, which holds both the margin's edge and
  // the probed 999986.
  EXPECT_EQ(first, list->GetDataIndexAt(1000000 + 5 - 20 + 1));  // 5: the list starts at padding 0
}

TEST_F(ScrollListTest, AListLongerThanFloatPrecisionKeepsItsPitchAndItsSmallMoves) {
  // 900,000 items of about 20 units: some 18.2 million units, past 2^24.
  source->unit = 10.1f;
  Start(900000);
  // Each size is rounded to float first, as the source does, and only the sum is in double. Using
  // 60.6 instead would be off by a few millionths per group, which 299999 groups multiply far
  // beyond the tolerance of 1e-3.
  const double three = static_cast<double>(10.1f) + static_cast<double>(2 * 10.1f) + static_cast<double>(3 * 10.1f);
  for (int k : {1, 1000, 280000, 299999}) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(list->GetScrollPositionForDataIndex(3 * k), k * three, 1e-3);
    // The 0.01 puts the probe inside item 3k, clear of the boundary with the item before it, where
    // a tiny rounding error could give either index.
    EXPECT_EQ(list->GetDataIndexAt(k * three + 0.01), 3 * k);
  }
  EXPECT_GT(list->scrollSize(), 16777216.0);

  // A slow drag far down: quarter-unit steps add up, and a frame keeps them.
  const double from = list->GetScrollPositionForDataIndex(870000);
  list->set_scrollPosition(from);
  // Position 870000 / 3 * 60.6 is about 17.57 million, where neighbouring floats are 2 apart. A
  // position held as float would swallow each step of 0.25; in double the hundred steps add up to
  // 25.
  for (int i = 0; i < 100; ++i) list->set_scrollPosition(list->scrollPosition() + 0.25);
  EXPECT_DOUBLE_EQ(list->scrollPosition(), from + 25);
  engine.Step();
  EXPECT_DOUBLE_EQ(list->scrollPosition(), from + 25);
  list->JumpToDataIndex(870003);
  EXPECT_NEAR(list->scrollPosition(), from + three, 1e-3);
  // Item 870003 begins one whole group after 870000. Item 870002 ends exactly where the view
  // starts and must not count as active.
  EXPECT_EQ(list->activeCells().front()->dataIndex, 870003);
}

TEST_F(ScrollListTest, JumpsLandTheItemPointOnTheViewPointAndEaseOnTheClock) {
  Start(30);
  // Item 6 starts at 10+20+30+10+20+30 = 120 and is 10 long.
  list->JumpToDataIndex(6, 0, 0, false);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 120);
  list->JumpToDataIndex(6, 0.5f, 0.5f, false);
  // The first 0.5 is the point in the view, the second the point in the item: the item's middle at
  // 125 lands on the view's middle at 50, giving 75.
  EXPECT_FLOAT_EQ(list->scrollPosition(), 120 + 5 - 50);
  list->spacing = 4;
  list->ReloadData();
  // With spacing 4, item 6 starts at 120 + 24 = 144; with spacing counted, at 142.
  list->JumpToDataIndex(6, 0, 0, true);
  // Counting the spacing takes half a gap before the item: 144 - 4 / 2.
  EXPECT_FLOAT_EQ(list->scrollPosition(), 142);
  int done = 0;
  std::vector<bool> tweening;
  list->tweeningChanged.AddListener([&](bool on) { tweening.push_back(on); });
  list->JumpToDataIndex(0, 0, 0, false, 4, 1.0f, [&] { ++done; });  // quad out
  engine.Step(15);
  EXPECT_NEAR(list->scrollPosition(), 142 * 0.25f, 0.5f);  // three quarters of the way at half time
  // Runs past the end of the ease, so the callback must fire once and not again on the frames left
  // over.
  engine.Step(20);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweening, (std::vector<bool>{true, false}));
}

TEST(ScrollTweenTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int type = 0; type <= engine::ScrollTween::kLast; ++type) {
    SCOPED_TRACE(type);
    // An absolute tolerance, since EXPECT_FLOAT_EQ allows next to nothing around zero.
    EXPECT_NEAR(engine::ScrollTween::Evaluate(type, 0), 0, 1e-5);
    EXPECT_FLOAT_EQ(engine::ScrollTween::Evaluate(type, 1), 1);
  }
  // Sampled at 0.25 because at 0.5 a straight line gives the same 0.5 as type 5 below.
  EXPECT_FLOAT_EQ(engine::ScrollTween::Evaluate(1, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(engine::ScrollTween::Evaluate(3, 0.5f), 0.25f);  // quad in
  EXPECT_FLOAT_EQ(engine::ScrollTween::Evaluate(4, 0.5f), 0.75f);  // quad out
  EXPECT_FLOAT_EQ(engine::ScrollTween::Evaluate(5, 0.5f), 0.5f);   // quad in-out
}

TEST_F(ScrollListTest, TheAnchoredRefreshKeepsTheAnchorItemInPlace) {
  Start(30);
  list->set_scrollPosition(100);
  struct Case {
    int d, nd;
    // The cases build on each other: each starts from the position the one before left, so 100,
    // 140, 150, 140. The anchor is the item before the given index, and the position shifts by the
    // distance between its old and new start.
    float position;
  } cases[] = {
      {-1, -1, 100},     // no anchor: stays
      {3, 5, 100 + 40},  // item 2 (at 30) becomes item 4 (at 70): +40
      {0, 2, 140 + 10},  // before the first: counts as 0; item 1 is at 10
      {2, 0, 150 - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    list->RefreshActiveCellViews(c.d, c.nd);
    EXPECT_FLOAT_EQ(list->scrollPosition(), c.position);
  }
  source->count = 5;  // shrinking clamps into the new range (content 90 < view)
  // The five items left are 10 + 20 + 30 + 10 + 20 = 90 long, so the position of 140 falls back to
  // 0. The refresh alone must pick up the new count, as no ReloadData is called.
  list->RefreshActiveCellViews(-1, -1);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
  EXPECT_EQ(Active(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ScrollListTest, ADestroyedDataSourceEmptiesTheList) {
  Start(10);
  engine::Object::DestroyImmediate(source);
  // The list is never told to drop its source; the reload has to notice that it is gone.
  list->ReloadData();
  EXPECT_EQ(list->dataSource(), nullptr);
  EXPECT_EQ(list->activeCellCount(), 0);
  EXPECT_EQ(list->numberOfCells(), 0);
}

}  // namespace

namespace {

TEST_F(ScrollListTest, NewCellsCopyTheTemplatesTreeAndItsUiSettings) {
  // The template is filled before Start, because the cell is copied from it when the list first
  // asks for one. Item 0 is even, so it comes from template A.
  GameObject* label = GameObject::Create("Label", source->a->transform(), std::make_unique<engine::RectTransform>());
  static_cast<engine::RectTransform*>(label->transform())->set_sizeDelta({70, 12});
  auto* text = label->AddComponent<engine::Text>();
  text->set_text("title");
  text->set_fontSize(31);
  text->set_color(engine::Color(1, 0, 0, 1));
  GameObject* off = GameObject::Create("Off", source->a->transform());
  off->SetActive(false);
  Start(1);
  ASSERT_EQ(list->activeCellCount(), 1);
  engine::Transform* cell = list->activeCells().front()->transform();
  // The cell must be a copy, or the checks below would only read the template back.
  ASSERT_NE(cell, source->a->transform());
  engine::Transform* copy = cell->Find("Label");
  ASSERT_NE(copy, nullptr);
  auto* t = copy->gameObject()->GetComponent<engine::Text>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text(), "title");
  EXPECT_EQ(t->fontSize(), 31);
  EXPECT_EQ(t->color(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(static_cast<engine::RectTransform*>(copy)->sizeDelta(), Vector2(70, 12));
  EXPECT_FALSE(cell->Find("Off")->gameObject()->activeSelf());
  EXPECT_EQ(list->activeCells().front()->cellIdentifier, "A");
}

}  // namespace
