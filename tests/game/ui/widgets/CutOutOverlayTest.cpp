// The cut-out overlays: their meshes by vertices and triangles (the covered
// area is the rectangle minus the holes, covered once), and their hit tests
// and tap report by injected pointer events.

#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "game/ui/widgets/CutOutGraphic.h"
#include "game/ui/widgets/CutOutGraphicTest.h"
#include "tests/game/ui/widgets/WidgetFixture.h"

#include <algorithm>

using engine::Vector2;
using engine::Vector3;

namespace {

// Counts the clicks that reach the UI under an overlay.
class ClickCounter final : public engine::Behaviour, public engine::PointerClickHandler {
 public:
  std::string_view TypeName() const override { return "ClickCounter"; }
  void OnPointerClick(engine::PointerEventData&) override { ++clicks; }
  int clicks = 0;
};

// Stage and helpers for the overlay tests. Positions are in canvas units from the centre, and
// ScreenOf turns them into the screen positions that the pointer events take. The pointers stay
// null until BuildOverlay or Scripts fills them, so Taps may be called only after Scripts.
class CutOutOverlayTest : public widgets_test::WidgetFixture {
 protected:
  // Under the overlay a full-screen clickable image; the overlay 400 x 300 at
  // the centre with its hole (100 x 60 at (50, 20)).
  void BuildOverlay() {
    // Created before the overlay, which as the later sibling lies on top and is asked first about
    // a touch.
    auto* below = UiRect("Below", {0, 0}, {1280, 720});
    below->gameObject()->AddComponent<engine::Image>();
    counter = below->gameObject()->AddComponent<ClickCounter>();
    auto* rt = UiRect("Overlay", {0, 0}, {400, 300});
    // Centre and size put the hole's edges at x 0 and 100 and y -10 and 50, numbers that the
    // vertex and edge cases rely on.
    hole = UiRect("Mask", {50, 20}, {100, 60}, rt);
    overlay = rt->gameObject()->AddComponent<CutOutGraphic>();
    overlay->set_color(engine::Color(0, 0, 0, 0.5f));
  }
  void Scripts() {
    // The assert turns a report that passes any argument into a script error, so a counted tap is
    // also one that came without arguments.
    WriteScript("Main.lua", R"(
      taps = 0
      NewbieExPanel = {}
      function NewbieExPanel.OnClickMaskNotThrough(...) taps = taps + 1; assert(select('#', ...) == 0) end
      function Main() end)");
    lua = AddLuaManager();
    lua->InitStart();
  }
  int Taps() { return Run(lua, "return taps").front().To<int>(); }
  void Press(Vector2 p) {
    engine::UiInput::PointerDown(p);
    // The frame stepped here separates the press from the release, so the two are handled one
    // after the other.
    engine.Step();
  }
  void Release(Vector2 p) {
    engine::UiInput::PointerUp(p);
    engine.Step();
  }

  CutOutGraphic* overlay = nullptr;
  engine::RectTransform* hole = nullptr;
  ClickCounter* counter = nullptr;
  LuaFramework::LuaManager* lua = nullptr;
};

TEST_F(CutOutOverlayTest, TheMeshIsTheRectangleWithTheHoleLeftOpen) {
  BuildOverlay();
  engine.Step();
  const engine::Mesh& m = MeshOf(overlay);
  // 24 indices make 8 triangles around the hole. Their area of 120000 - 6000 = 114000 would come
  // out larger if two of them overlapped.
  ASSERT_EQ(m.vertexCount(), 12);
  EXPECT_EQ(m.triangles().size(), 24u);
  EXPECT_DOUBLE_EQ(Area(m), 400.0 * 300 - 100 * 60);
  EXPECT_EQ(m.vertices()[8], Vector3(0, -10, 0));
  EXPECT_EQ(m.vertices()[10], Vector3(100, 50, 0));
  // The coordinates run over the whole overlay, hole or not: (100 + 200) / 400 across and (50 +
  // 150) / 300 up.
  EXPECT_EQ(m.uv()[10], Vector2(300.0f / 400, 200.0f / 300));
  EXPECT_EQ(Cover(m, {50, 20}), 0);
  EXPECT_EQ(Cover(m, {-150.5f, 100.5f}), 1);
  // Moving the hole is noticed at the next frame and re-meshes.
  hole->set_anchoredPosition({-100, -50});
  engine.Step();
  EXPECT_EQ(Cover(MeshOf(overlay), {50, 20}), 1);
  EXPECT_EQ(Cover(MeshOf(overlay), {-100, -50}), 0);
  // Closing the hole leaves a hole of zero size.
  overlay->ResetMaskSizeZero();
  engine.Step();
  EXPECT_DOUBLE_EQ(Area(MeshOf(overlay)), 400.0 * 300);
  // Still 12 vertices: the hole has shrunk to a point but is meshed as a hole, unlike the inactive
  // one below, which gives a plain quad.
  EXPECT_EQ(MeshOf(overlay).vertexCount(), 12);
  // An inactive hole object: the plain rectangle.
  hole->gameObject()->SetActive(false);
  // The rebuild is requested by hand, so this checks the mesh for an inactive hole, not whether
  // the overlay notices the change by itself.
  overlay->SetAllDirty();
  engine.Step();
  EXPECT_EQ(MeshOf(overlay).vertexCount(), 4);
}

TEST_F(CutOutOverlayTest, ThroughModeLetsTouchesInTheHoleReachTheUiBelow) {
  BuildOverlay();
  engine.Step();
  // In order: the middle of the hole, its lower left corner, which counts as inside, a covered
  // spot, and a point beyond the overlay's right edge at 200, where nothing blocks the image
  // below.
  struct Case {
    Vector2 at;
    int clicksBelow;
  } cases[] = {{{50, 20}, 1}, {{0, -10}, 1}, {{-150, 100}, 0}, {{300, 0}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    counter->clicks = 0;
    Press(ScreenOf(c.at));
    Release(ScreenOf(c.at));
    EXPECT_EQ(counter->clicks, c.clicksBelow);
  }
}

TEST_F(CutOutOverlayTest, NotThroughModeBlocksEverythingAndReportsATapInTheHole) {
  BuildOverlay();
  Scripts();
  // Mode 2 switches touches through the hole off; mode 1, used at the end, switches them on.
  overlay->SetMaskThrough(2);
  EXPECT_FALSE(overlay->isThrough);
  engine.Step();
  // The press has to start in the hole and the release may stray a little: (3, 4) is a distance of
  // 5 and still counts, while 6 does not. The corner (0, -10) belongs to the hole here too.
  struct Case {
    const char* name;
    Vector2 down, up;
    int taps;
  } cases[] = {
      {"tap in the hole", {50, 20}, {50, 20}, 1},       {"release 5 pixels away", {50, 20}, {53, 24}, 1},
      {"release 6 pixels away", {50, 20}, {56, 20}, 0}, {"press outside, release inside", {-150, 100}, {50, 20}, 0},
      {"on the hole's edge", {0, -10}, {0, -10}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The script's counter runs on through all cases, so only the difference belongs to this one.
    int before = Taps();
    Press(ScreenOf(c.down));
    Release(ScreenOf(c.up));
    EXPECT_EQ(Taps() - before, c.taps);
  }
  EXPECT_EQ(counter->clicks, 0);
  // With the hole inactive every touch is blocked and nothing is reported.
  hole->gameObject()->SetActive(false);
  int before = Taps();
  Press(ScreenOf({50, 20}));
  Release(ScreenOf({50, 20}));
  EXPECT_EQ(Taps(), before);
  // Even in through mode an inactive hole lets nothing pass, as there is no opening left to touch.
  overlay->SetMaskThrough(1);
  Press(ScreenOf({50, 20}));
  Release(ScreenOf({50, 20}));
  EXPECT_EQ(counter->clicks, 0);
}

TEST_F(CutOutOverlayTest, TheHoleMovesAtOnceOrAnimatedOnTheClock) {
  BuildOverlay();
  engine.Step();
  // A duration of 0 applies the position and size inside the call; no frame is stepped before they
  // are read.
  overlay->SetMaskPosAndSizeDelta(-100, 0, 50, 50, 0);
  EXPECT_EQ(hole->localPosition(), Vector3(-100, 0, 0));
  EXPECT_EQ(overlay->lastSize, Vector3(50, 50, 0));
  overlay->SetMaskPosAndSizeDelta(100, 100, 20, 20, 0.5f);
  // After five frames the hole must be strictly between start and end, which rules out both a jump
  // and a move that never started. Twenty more frames have to bring it exactly to the target.
  engine.Step(5);
  EXPECT_GT(hole->localPosition().x, -100);
  EXPECT_LT(hole->localPosition().x, 100);
  engine.Step(20);
  EXPECT_EQ(hole->localPosition(), Vector3(100, 100, 0));
  EXPECT_EQ(hole->sizeDelta(), Vector2(20, 20));
  EXPECT_EQ(Cover(MeshOf(overlay), {100, 100}), 0);
  EXPECT_DOUBLE_EQ(Area(MeshOf(overlay)), 400.0 * 300 - 20 * 20);
}

// Two holes: every relative placement covers the rectangle minus the holes
// exactly once.
struct TwoHoles {
  const char* name;
  Vector2 pos1, size1, pos2, size2;
  // The expected placement of hole one relative to hole two: 0 upper left, 1 lower left, 2 upper
  // right, 3 lower right. Ties fall to one side: an equal y counts as upper (SameRow gives 0) and
  // an equal x as right (CrossShape gives 3).
  int layout;
};

class TwoHoleTest : public CutOutOverlayTest, public testing::WithParamInterface<TwoHoles> {};

TEST_P(TwoHoleTest, TheMeshCoversTheRectangleMinusBothHolesOnce) {
  const TwoHoles& c = GetParam();
  auto* parent = UiRect("Parent", {0, 0}, {400, 300});
  auto* g = engine::GameObject::Create("Guide", parent, std::make_unique<engine::RectTransform>())
                ->AddComponent<CutOutGraphicTest>();
  // The test creates no hole objects: the component must have both ready as soon as it is added.
  g->m_one->set_localPosition({c.pos1.x, c.pos1.y, 0});
  g->m_one->set_sizeDelta(c.size1);
  g->m_two->set_localPosition({c.pos2.x, c.pos2.y, 0});
  g->m_two->set_sizeDelta(c.size2);
  engine.Step(2);
  EXPECT_EQ(g->m_layout, c.layout);
  const engine::Mesh& m = MeshOf(g);
  // Area of the holes inside the rectangle, overlap counted once, by sampling.
  auto inHole = [&](Vector2 p, Vector2 pos, Vector2 size) {
    // The strict comparison means that a hole of zero size contains no sample, so the ClosedHoles
    // case expects the full rectangle.
    return std::fabs(p.x - pos.x) < size.x / 2 && std::fabs(p.y - pos.y) < size.y / 2;
  };
  int wrong = 0;
  double open = 0;
  // Off-grid samples, so none lies on a shared triangle edge.
  for (float x = -199.6281f; x < 200; x += 1) {
    for (float y = -149.3857f; y < 150; y += 1) {
      bool holed = inHole({x, y}, c.pos1, c.size1) || inHole({x, y}, c.pos2, c.size2);
      open += holed ? 1 : 0;
      // A spot covered twice is as wrong as a gap, so the cover must be exactly 1 outside the
      // holes and 0 inside.
      if (Cover(m, {x, y}) != (holed ? 0 : 1)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_NEAR(Area(m), 400.0 * 300 - open, 1e-3);
}

// Overlapping shows why shared area counts once: two holes of 8000 share 60 x 50 = 3000, so 13000
// is open. In PartlyOutside the first hole is cut at x = -200 and y = 150, and only 40 x 30 of it
// counts.
INSTANTIATE_TEST_SUITE_P(EveryPlacement, TwoHoleTest,
                         testing::Values(TwoHoles{"OneUpperLeft", {-100, 50}, {60, 40}, {100, -50}, {50, 80}, 0},
                                         TwoHoles{"OneLowerLeft", {-100, -50}, {60, 40}, {100, 50}, {50, 80}, 1},
                                         TwoHoles{"OneUpperRight", {100, 50}, {60, 40}, {-100, -50}, {50, 80}, 2},
                                         TwoHoles{"OneLowerRight", {100, -50}, {60, 40}, {-100, 50}, {50, 80}, 3},
                                         TwoHoles{"SameRow", {-100, 0}, {60, 40}, {100, 0}, {60, 40}, 0},
                                         TwoHoles{"Overlapping", {0, 0}, {100, 80}, {40, 30}, {100, 80}, 1},
                                         TwoHoles{"OneInsideTheOther", {0, 0}, {200, 200}, {10, 10}, {20, 20}, 1},
                                         TwoHoles{"CrossShape", {0, 0}, {200, 20}, {0, 1}, {20, 200}, 3},
                                         TwoHoles{"PartlyOutside", {-190, 140}, {60, 40}, {0, 0}, {30, 30}, 0},
                                         TwoHoles{"ClosedHoles", {0, 0}, {0, 0}, {50, 50}, {0, 0}, 1}),
                         [](const testing::TestParamInfo<TwoHoles>& info) { return std::string(info.param.name); });

TEST_F(CutOutOverlayTest, TwoHoleTouchesPassThroughEitherHole) {
  auto* below = UiRect("Below", {0, 0}, {1280, 720});
  below->gameObject()->AddComponent<engine::Image>();
  counter = below->gameObject()->AddComponent<ClickCounter>();
  auto* parent = UiRect("Parent", {0, 0}, {400, 300});
  auto* g = engine::GameObject::Create("Guide", parent, std::make_unique<engine::RectTransform>())
                ->AddComponent<CutOutGraphicTest>();
  g->m_one->set_localPosition({-100, 0, 0});
  g->m_one->set_sizeDelta({60, 60});
  g->m_two->set_localPosition({100, 0, 0});
  g->m_two->set_sizeDelta({60, 60});
  engine.Step();
  // The holes span x from -130 to -70 and from 70 to 130. The centre lies between them on the
  // covered part, so it has to be blocked even though both holes are open.
  const std::pair<Vector2, int> cases[] = {{{-100, 0}, 1}, {{100, 10}, 1}, {{0, 0}, 0}, {{-150, 100}, 0}};
  for (const auto& [at, clicks] : cases) {
    counter->clicks = 0;
    Press(ScreenOf(at));
    Release(ScreenOf(at));
    EXPECT_EQ(counter->clicks, clicks) << at.x << "," << at.y;
  }
}

}  // namespace
