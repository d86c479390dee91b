/*
 * Checks which object gets which input event, and in what order. Recorder components on the
 * targets append lines to a log reached through a global pointer, since AddComponent passes them
 * no arguments; the fixture points it at its own log and resets it on destruction. The tests queue
 * pointer, scroll and navigation input, step the engine, and compare the log or ask for the
 * raycast hits directly. A second fixture at the end checks callbacks registered on a trigger
 * component, without the log.
 */
#include "engine/ui/EventDispatch.h"
#include "engine/ui/Image.h"
#include "engine/ui/RaycastFilter.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string>* g_log = nullptr;

// Records every event it gets as "name:Event[:hover]".
class Recorder final : public Behaviour, public AllEventHandlers {
 public:
  void OnPointerEnter(PointerEventData&) override { Add("Enter"); }
  void OnPointerExit(PointerEventData&) override { Add("Exit"); }
  void OnPointerDown(PointerEventData&) override { Add("Down"); }
  void OnPointerUp(PointerEventData& e) override { Add("Up", e.hoverObject()); }
  void OnPointerClick(PointerEventData&) override { Add("Click"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Add("InitDrag"); }
  void OnBeginDrag(PointerEventData&) override { Add("BeginDrag"); }
  void OnDrag(PointerEventData& e) override { Add("Drag", e.hoverObject()); }
  void OnEndDrag(PointerEventData& e) override { Add("EndDrag", e.hoverObject()); }
  void OnDrop(PointerEventData&) override { Add("Drop"); }
  void OnScroll(PointerEventData& e) override { Add("Scroll:" + std::to_string(static_cast<int>(e.scrollDelta.y))); }
  void OnSelect(BaseEventData&) override { Add("Select"); }
  void OnDeselect(BaseEventData&) override { Add("Deselect"); }
  // Counted rather than logged: it comes once a step while the object is selected and would
  // clutter the expected logs.
  void OnUpdateSelected(BaseEventData&) override { ++updates; }
  // Logs the direction as the number of its enumerator; MoveDirection::Right appears as 2.
  void OnMove(AxisEventData& e) override { Add("Move:" + std::to_string(static_cast<int>(e.moveDir))); }
  void OnSubmit(BaseEventData&) override { Add("Submit"); }
  void OnCancel(BaseEventData&) override { Add("Cancel"); }
  int updates = 0;

 private:
  void Add(const std::string& what, GameObject* hover = nullptr) {
    if (!g_log) return;
    std::string line = name() + ":" + what;
    if (hover) line += ":" + hover->name();
    g_log->push_back(line);
  }
};

// Accepts only the left half of its object.
class LeftHalfOnly final : public Behaviour, public RaycastFilter {
 public:
  // The limit is a fixed screen x, not taken from the object's rect, so it marks the left half
  // only for an object centred on x 640.
  bool IsRaycastLocationValid(Vector2 p, Camera*) override { return p.x < 640; }
};

using Log = std::vector<std::string>;

class EventSystemTest : public ui_test::UiFixture {
 protected:
  EventSystemTest() {
    g_log = &log;
    // Two side-by-side targets, each with a graphic and a recorder.
    left = Target("Left", {-100, 0});
    right = Target("Right", {100, 0});
    engine.Step();
  }
  // Members are destroyed before the base class, so log is gone while the fixture's engine still
  // exists. With g_log null, an event that reaches a recorder then is dropped instead of written
  // to a dead vector.
  ~EventSystemTest() override { g_log = nullptr; }

  GameObject* Target(const char* name, Vector2 at) {
    RectTransform* rt = UiRect(name, at, {100, 100});
    rt->gameObject()->AddComponent<Image>();
    rt->gameObject()->AddComponent<Recorder>();
    return rt->gameObject();
  }
  Vector2 L() const { return ScreenOf({-100, 0}); }
  Vector2 R() const { return ScreenOf({100, 0}); }

  Log log;
  GameObject* left;
  GameObject* right;
};

TEST_F(EventSystemTest, ATapSendsEnterDownUpClickExitToTheObjectHit) {
  // The closing Exit comes because this pointer goes away on release; the mouse in a later test
  // stays over its object.
  Tap(L());
  EXPECT_EQ(log, (Log{"Left:Enter", "Left:Down", "Left:InitDrag", "Left:Up:Left", "Left:Click", "Left:Exit"}));
}

TEST_F(EventSystemTest, ReleasingOverAnotherObjectIsNoClickAndReportsWhatIsUnderThePointer) {
  // Far above the distance of 200 between the targets, so the move cannot become a drag. Up still
  // goes to the pressed object, with the one under the pointer as its hover object.
  events->pixelDragThreshold = 1000;  // no drag: only press and release
  UiInput::PointerDown(L());
  UiInput::PointerMove(R());
  UiInput::PointerUp(R());
  engine.Step();
  EXPECT_EQ(log, (Log{"Left:Enter", "Left:Down", "Left:InitDrag", "Left:Exit", "Right:Enter", "Left:Up:Right",
                      "Right:Exit"}));
}

TEST_F(EventSystemTest, ADragStartsOnlyOnceThePointerMovedTheThreshold) {
  events->pixelDragThreshold = 10;
  Vector2 p = L();
  UiInput::PointerDown(p);
  // 9 stays under the threshold and 10 meets it, so reaching it is enough. The move that starts
  // the drag also sends a Drag, which makes two with the move to 12.
  UiInput::PointerMove(p + Vector2(9, 0));
  engine.Step();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Left:BeginDrag"), 0);
  UiInput::PointerMove(p + Vector2(10, 0));
  UiInput::PointerMove(p + Vector2(12, 0));
  UiInput::PointerUp(p + Vector2(12, 0));
  engine.Step();
  // Skips Enter, Down and InitDrag. The click survives because the object pressed is also the one
  // dragged, and the release is over it too.
  Log tail(log.begin() + 3, log.end());
  EXPECT_EQ(tail, (Log{"Left:BeginDrag", "Left:Drag:Left", "Left:Drag:Left", "Left:Up:Left", "Left:Click",
                       "Left:EndDrag:Left", "Left:Exit"}));
}

TEST_F(EventSystemTest, DroppingOnAnotherObjectSendsDropThere) {
  UiInput::PointerDown(L());
  UiInput::PointerMove(R());
  UiInput::PointerUp(R());
  engine.Step();
  // Drop goes to the object under the pointer, EndDrag to the dragged one.
  EXPECT_NE(std::find(log.begin(), log.end(), "Right:Drop"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Left:EndDrag:Right"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Left:Click"), log.end());
}

TEST_F(EventSystemTest, GraphicsThatAreNoRaycastTargetLetThePointerThrough) {
  RectTransform* cover = UiRect("Cover", {-100, 0}, {100, 100});
  auto* img = cover->gameObject()->AddComponent<Image>();
  img->set_raycastTarget(false);
  engine.Step();
  Tap(L());
  EXPECT_NE(std::find(log.begin(), log.end(), "Left:Click"), log.end());
  // An unhandled event passes up through the parents, not on to whatever lies behind, so a cover
  // without handlers swallows the tap.
  img->set_raycastTarget(true);
  log.clear();
  Tap(L());
  EXPECT_TRUE(log.empty());  // the cover has no handlers and takes the hit
}

TEST_F(EventSystemTest, RaycastFiltersOnTheObjectOrItsParentsShapeTheHitArea) {
  RectTransform* wide = UiRect("Wide", {0, 0}, {400, 100});
  wide->gameObject()->AddComponent<Image>();
  wide->gameObject()->AddComponent<Recorder>();
  wide->gameObject()->AddComponent<LeftHalfOnly>();
  engine.Step();
  std::vector<RaycastResult> hits;
  // Wide covers both targets, but its filter refuses this point. 50 is exactly the left edge of
  // Right, and the edge counts as inside; so does -150 for Left below.
  events->RaycastAll(ScreenOf({50, 0}), hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].gameObject.get(), right);
  events->RaycastAll(ScreenOf({-150, 0}), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.get(), wide->gameObject());  // drawn last, hit first
  EXPECT_EQ(hits[1].gameObject.get(), left);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestAncestorWithAHandler) {
  // Lies over Left's centre without a recorder, so Left gets these events only by way of its
  // child.
  RectTransform* child = UiRect("Child", {0, 0}, {20, 20}, left->transform());
  child->gameObject()->AddComponent<Image>();
  engine.Step();
  Tap(L());
  EXPECT_NE(std::find(log.begin(), log.end(), "Left:Click"), log.end());
  log.clear();
  UiInput::Scroll(L(), {0, 3});
  engine.Step();
  EXPECT_NE(std::find(log.begin(), log.end(), "Left:Scroll:3"), log.end());
}

TEST_F(EventSystemTest, SelectionGetsUpdatesAndNavigationEvents) {
  events->SetSelectedGameObject(left);
  EXPECT_EQ(log, (Log{"Left:Select"}));
  engine.Step(2);
  EXPECT_EQ(left->GetComponent<Recorder>()->updates, 2);
  UiInput::Navigate(MoveDirection::Right);
  UiInput::Submit();
  UiInput::Cancel();
  engine.Step();
  EXPECT_EQ(Log(log.begin() + 1, log.end()), (Log{"Left:Move:2", "Left:Submit", "Left:Cancel"}));
  log.clear();
  events->SetSelectedGameObject(right);
  EXPECT_EQ(log, (Log{"Left:Deselect", "Right:Select"}));
}

TEST_F(EventSystemTest, PressingOutsideTheSelectionClearsIt) {
  events->SetSelectedGameObject(left);
  log.clear();
  Tap(R());
  // Deselect comes ahead of all that Right gets, its Enter included. Right is not selected in
  // turn: the press only clears the selection.
  EXPECT_EQ(log.front(), "Left:Deselect");
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, AMouseHoversWithoutPressing) {
  // Pointer id -1 is the mouse here: it hovers without a press and is still over the object after
  // the step.
  UiInput::PointerMove(L(), -1);
  engine.Step();
  EXPECT_EQ(log, (Log{"Left:Enter"}));
  EXPECT_TRUE(events->IsPointerOverGameObject(-1));
  UiInput::PointerMove(R(), -1);
  engine.Step();
  EXPECT_EQ(log, (Log{"Left:Enter", "Left:Exit", "Right:Enter"}));
}

TEST_F(EventSystemTest, TheFramesPointerStateIsVisibleToComponentsThatPoll) {
  UiInput::PointerDown({5, 6});
  engine.Step();
  EXPECT_TRUE(UiInput::pointerDownThisFrame());
  EXPECT_TRUE(UiInput::pointerHeld());
  EXPECT_EQ(UiInput::pointerPosition(), Vector2(5, 6));
  // A step without input ends the down flag, though the pointer has not been released yet.
  engine.Step();
  EXPECT_FALSE(UiInput::pointerDownThisFrame());
  UiInput::PointerUp({7, 8});
  engine.Step();
  EXPECT_TRUE(UiInput::pointerUpThisFrame());
  EXPECT_FALSE(UiInput::pointerHeld());
}

TEST_F(EventSystemTest, CanvasesOfHigherSortingOrderAreHitFirst) {
  GameObject* topGo = GameObject::Create("Top", nullptr, std::make_unique<RectTransform>());
  auto* top = topGo->AddComponent<Canvas>();
  top->set_sortingOrder(5);
  GameObject* cover = GameObject::Create("Cover", topGo->transform(), std::make_unique<RectTransform>());
  // Large enough to cover Left as well, so both are hit and the canvas order decides which comes
  // first. Order -1 later puts it beneath the fixture's canvas.
  static_cast<RectTransform*>(cover->transform())->set_sizeDelta({2000, 2000});
  cover->AddComponent<Image>();
  engine.Step();
  std::vector<RaycastResult> hits;
  events->RaycastAll(L(), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.get(), cover);
  top->set_sortingOrder(-1);
  events->RaycastAll(L(), hits);
  EXPECT_EQ(hits[0].gameObject.get(), left);
}

TEST_F(EventSystemTest, DisabledHandlersAndInactiveObjectsGetNothing) {
  // The object can still be hit through its image; only the recorder goes silent. Deactivating the
  // object further down removes the hit itself.
  left->GetComponent<Recorder>()->set_enabled(false);
  Tap(L());
  EXPECT_TRUE(log.empty());
  left->SetActive(false);
  std::vector<RaycastResult> hits;
  events->RaycastAll(L(), hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace

#include "engine/ui/EventTrigger.h"

namespace {

class EventTriggerTest : public ui_test::UiFixture {};

TEST_F(EventTriggerTest, ATriggerCallsTheCallbacksOfEachKindOfEvent) {
  RectTransform* rt = UiRect("Trigger", {0, 0}, {100, 100});
  rt->gameObject()->AddComponent<Image>();
  auto* trigger = rt->gameObject()->AddComponent<EventTrigger>();
  std::vector<std::string> seen;
  trigger->AddListener(EventTriggerType::PointerClick, [&](BaseEventData&) { seen.push_back("click"); });
  trigger->AddListener(EventTriggerType::PointerDown, [&](BaseEventData& e) {
    // Callbacks take the base event type for all kinds of event; the cast holds because
    // PointerDown comes with pointer data.
    auto& p = static_cast<PointerEventData&>(e);
    seen.push_back("down:" + p.hoverObject()->name());
  });
  engine.Step();
  Tap(ScreenOf({0, 0}));
  EXPECT_EQ(seen, (std::vector<std::string>{"down:Trigger", "click"}));
  trigger->RemoveListeners(EventTriggerType::PointerClick);
  Tap(ScreenOf({0, 0}));
  // With the click callback gone, the second tap adds only its down entry: 2 + 1 = 3.
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
