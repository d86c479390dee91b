// The listener components, the canvas click receiver and the animation event
// listener, with pointer input injected through the event system.

#include "engine/core/SceneLoader.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiInput.h"
#include "game/ui/components/AnimationClipTriggerListener.h"
#include "game/ui/components/CanvasReceiver.h"
#include "game/ui/components/ClickEventTriggerListener.h"
#include "game/ui/components/ClickTriggerListener.h"
#include "game/ui/components/DragEventTriggerListener.h"
#include "game/ui/components/EventTriggerListener.h"
#include "game/ui/components/SelectEventTriggerListener.h"
#include "tests/game/scripting/ScriptingFixture.h"

namespace {

using engine::GameObject;
using engine::UiInput;
using engine::Vector2;
using namespace LuaFramework;
using Strings = std::vector<std::string>;

// Two squares of 100 on a 1280 x 720 screen: A at (240, 360), B at (440, 360).
constexpr const char* kScene = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "A", "transform": {"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [-400, 0]},
     "components": [{"type": "CanvasMesh"}, {"type": "Image"}]},
    {"name": "B", "transform": {"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [-200, 0]},
     "components": [{"type": "CanvasMesh"}, {"type": "Image"}]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]}
])";
// Feeds pointer, navigation and animation events to the listener components on two squares and
// compares what their callbacks report. Native callbacks append to calls, while script callbacks
// go through the Lua function Rec into the table got, which Got() empties. Input is injected
// through UiInput and followed by engine.Step before results are read. The points are the centres
// of the squares in screen coordinates: the canvas centre is (640, 360), so the offsets -400 and
// -200 give x = 240 and x = 440.
constexpr Vector2 kA{240, 360}, kB{440, 360};

class ListenersTest : public testing_support::ScriptingFixture {
 protected:
  ListenersTest() {
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    // Written before InitStart so that the script manager finds it. Rec counts its arguments with
    // select('#'), so a nil among them is recorded too, and the extra brackets around select cut
    // its result to a single value. Rec(7, 230, 350) becomes the line "7 230 350".
    WriteScript("Main.lua", R"(
      got = {}
      function Rec(...) local p = {} for i = 1, select('#', ...) do p[i] = tostring((select(i, ...))) end
        got[#got + 1] = table.concat(p, ' ') end
      function Main() end)");
    lua = AddLuaManager();
    lua->InitStart();
    a = GameObject::Find("Canvas/A");
    b = GameObject::Find("Canvas/B");
    engine.Step();
    // Lines written during start-up are dropped, so the tests that compare the error lines see
    // their own.
    engine.log().Clear();
  }
  Strings Got() {
    Strings out;
    // The table is swapped for a new one before it is unpacked, so a second call returns just what
    // was recorded since the first, and nothing recorded gives an empty list.
    for (const auto& v : Run(lua, "local g = got; got = {}; return unpack(g)")) out.push_back(v.ToString());
    return out;
  }
  // Down, the optional move and up are all injected before a single step. Different points make a
  // drag or a release elsewhere, equal ones a click.
  void Press(Vector2 down, Vector2 up) {
    UiInput::PointerDown(down);
    if (up != down) UiInput::PointerMove(up);
    UiInput::PointerUp(up);
    engine.Step();
  }
  std::string Name(GameObject* go) { return go ? go->name() : "null"; }

  LuaManager* lua;
  GameObject* a;
  GameObject* b;
  Strings calls;
};

TEST_F(ListenersTest, GetListenerReturnsTheComponentAlreadyThere) {
  // The first call adds the component and the second has to find it; adding another would make the
  // two pointers differ. A null object gives null instead of a new listener.
  EXPECT_EQ(EventTriggerListener::GetListener(a), EventTriggerListener::GetListener(a));
  EXPECT_EQ(ClickTriggerListener::GetListener(a), ClickTriggerListener::GetListener(a));
  EXPECT_EQ(ClickEventTriggerListener::GetListener(a), ClickEventTriggerListener::GetListener(a));
  EXPECT_EQ(DragEventTriggerListener::GetListener(a), DragEventTriggerListener::GetListener(a));
  EXPECT_EQ(SelectEventTriggerListener::GetListener(a), SelectEventTriggerListener::GetListener(a));
  EXPECT_EQ(EventTriggerListener::GetListener(nullptr), nullptr);
}

TEST_F(ListenersTest, ReleasingOverAnotherObjectReportsItAsEachListenerDoes) {
  // The two listeners answer the same release differently: this one passes the object under the
  // pointer, B, while the other passes its own object A first and the hovered B second.
  ClickTriggerListener::GetListener(a)->onPointerUp = [&](GameObject* go) { calls.push_back("click up " + Name(go)); };
  EventTriggerListener::GetListener(a)->onPointerUp = [&](GameObject* go, GameObject* hover) {
    calls.push_back("trigger up " + Name(go) + " " + Name(hover));
  };
  Press(kA, kB);
  // Sorted because the order in which two components on one object are called is not part of the
  // check.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (Strings{"click up B", "trigger up A B"}));
}

TEST_F(ListenersTest, TheClickAndSelectListenersReportEachOfTheirEventsWithTheirOwnObject) {
  auto record = [this](const char* tag) {
    return [this, tag](GameObject* go) { calls.push_back(std::string(tag) + " " + Name(go)); };
  };
  auto* click = ClickEventTriggerListener::GetListener(a);
  click->OnClickDelegate = record("click");
  click->OnPointerDownDelegate = record("down");
  click->OnPointerEnterDelegate = record("enter");
  click->OnPointerExitDelegate = record("exit");
  click->OnPointerUpDelegate = record("up");
  Press(kA, kA);
  // Leaving A for B is what produces the exit; the press before it gave enter, down, up and click.
  UiInput::PointerMove(kB);
  engine.Step();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (Strings{"click A", "down A", "enter A", "exit A", "up A"}));

  calls.clear();
  // Taken off A so that the second half records events of the select listener alone.
  engine::Object::DestroyImmediate(click);
  auto* select = SelectEventTriggerListener::GetListener(a);
  select->OnSelectDelegate = record("select");
  select->OnDeselectDelegate = record("deselect");
  select->OnUpdateSelectedDelegate = record("update");
  select->OnSubmitDelegate = record("submit");
  select->OnCancelDelegate = record("cancel");
  select->OnMoveDelegate = record("move");
  select->OnScrollDelegate = record("scroll");
  // A must be selected before submit, cancel and navigate are injected, since those carry no
  // position and go to the selected object. Scroll names its place, the centre of A.
  engine::EventSystem::current()->SetSelectedGameObject(a);
  UiInput::Submit();
  UiInput::Cancel();
  UiInput::Navigate(engine::MoveDirection::Left);
  UiInput::Scroll(kA, Vector2(0, 1));
  engine.Step();
  // Selecting B is what sends A its deselect event.
  engine::EventSystem::current()->SetSelectedGameObject(b);
  engine.Step();
  std::sort(calls.begin(), calls.end());
  // std::unique removes neighbours only, so this relies on the sort above.
  calls.erase(std::unique(calls.begin(), calls.end()), calls.end());  // updates come once a frame
  EXPECT_EQ(calls, (Strings{"cancel A", "deselect A", "move A", "scroll A", "select A", "submit A", "update A"}));
}

TEST_F(ListenersTest, ScriptCallbacksAreReleasedWhenTheirListenerIsDestroyed) {
  Run(lua,
      "GameObject.Find('Canvas/A'):AddComponent('CanvasReceiver'):AddClick(Rec, 1);"
      "AnimationClipTriggerListener.GetListener(GameObject.Find('Canvas/A')):AddEventListener(Rec)");
  // Counted once both registrations hold their reference. Rec is the same function in both, yet
  // each component keeps a reference of its own, so destroying A has to give back two.
  size_t before = lua->GetLuaState()->liveReferences();
  engine::Object::DestroyImmediate(a);
  EXPECT_EQ(lua->GetLuaState()->liveReferences(), before - 2);
}

TEST_F(ListenersTest, TheDragListenerPassesTheHoveredObjectWithDragAndEnd) {
  auto* drag = DragEventTriggerListener::GetListener(a);
  drag->OnBeginDragDelegate = [&](GameObject* go) { calls.push_back("begin " + Name(go)); };
  drag->OnDragDelegate = [&](GameObject* go, GameObject* hover) { calls.push_back("drag " + Name(hover)); };
  drag->OnEndDragDelegate = [&](GameObject* go, GameObject* hover) { calls.push_back("end " + Name(hover)); };
  Press(kA, kB);
  // The number of drag calls in between is left open, so just the first and the last entry are
  // compared: the begin names the dragged object A, the end the hovered B.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "begin A");
  EXPECT_EQ(calls.back(), "end B");
}

TEST_F(ListenersTest, ACanvasReceiverReportsTheScreenPositionAfterItsExtraArgument) {
  Run(lua, "GameObject.Find('Canvas/A'):AddComponent('CanvasReceiver'):AddClick(Rec, 7)");
  // Inside A, which covers 190 to 290 by 310 to 410, but off its centre, so a receiver reporting
  // the object's position instead of the pointer's would fail.
  Press(Vector2(230, 350), Vector2(230, 350));
  EXPECT_EQ(Got(), Strings{"7 230 350"});
  // A second AddClick replaces the first: the next press gives one line, without the leading 7.
  Run(lua, "GameObject.Find('Canvas/A'):GetComponent('CanvasReceiver'):AddClick(Rec)");
  Press(kA, kA);
  EXPECT_EQ(Got(), Strings{"240 360"});
  // Switching clicks off also clears raycastTarget on the image, so the square stops taking
  // pointer hits.
  Run(lua, "GameObject.Find('Canvas/A'):GetComponent('CanvasReceiver'):SetClickable(false)");
  Press(kA, kA);
  EXPECT_EQ(Got(), Strings{});
  EXPECT_FALSE(a->GetComponent<engine::Image>()->raycastTarget());
  Run(lua, "GameObject.Find('Canvas/A'):GetComponent('CanvasReceiver'):AddClick(nil)");
  EXPECT_EQ(Lines(engine::LogLevel::Error), Strings{"AddClick Exception, func is null"});
}

TEST_F(ListenersTest, AnimationEventsReachTheScriptCallbackOnlyWhileOneIsSet) {
  auto* listener = AnimationClipTriggerListener::GetListener(a);
  // Without a callback the event is dropped; it is not kept for one set later.
  listener->OnUserEvent_Int(3);
  EXPECT_EQ(Got(), Strings{});
  // The extra argument comes before the value of the event, giving "x 3"; OnUserEvent has no value
  // and passes "x" alone.
  Run(lua, "AnimationClipTriggerListener.GetListener(GameObject.Find('Canvas/A')):AddEventListener(Rec, 'x')");
  listener->OnUserEvent();
  listener->OnUserEvent_Int(3);
  listener->OnUserEvent_String("hit");
  EXPECT_EQ(Got(), (Strings{"x", "x 3", "x hit"}));
  // Setting a callback again replaces the old one together with its extra argument, so the float
  // arrives alone as "0.5".
  Run(lua, "AnimationClipTriggerListener.GetListener(GameObject.Find('Canvas/A')):AddEventListener(Rec)");
  listener->OnUserEvent_Float(0.5f);
  EXPECT_EQ(Got(), Strings{"0.5"});
  EXPECT_TRUE(listener->hasListener());
  Run(lua, "AnimationClipTriggerListener.GetListener(GameObject.Find('Canvas/A')):AddEventListener(nil)");
  EXPECT_EQ(Lines(engine::LogLevel::Error),
            Strings{"AnimationClipTriggerListener AddEventListener Exception,func is null"});
  Run(lua, "AnimationClipTriggerListener.GetListener(GameObject.Find('Canvas/A')):RemoveEventListener()");
  listener->OnUserEvent();
  EXPECT_EQ(Got(), Strings{});
}

}  // namespace
