// Script functions bound through LuaBehaviour, reached by pointer input
// injected into the event system; button sounds observed in the mixer output.

#include "game/scripting/LuaBehaviour.h"

#include "engine/core/SceneLoader.h"
#include "engine/media/AudioMixer.h"
#include "engine/scroll/ScrollList.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiInput.h"
#include "tests/game/ui/panels/PanelFixture.h"

namespace {

using engine::UiInput;
using engine::Vector2;
using panel_tests::PanelNode;
using panel_tests::Square;
using Strings = std::vector<std::string>;

// Rec builds a recorder that logs its tag and its arguments on one line: objects by name, tables
// as (x,y), everything else through tostring. A pointer-up on Pad over Other thus reads "up Pad
// Other". Counting with select('#') keeps trailing nil arguments visible, where a table length
// could lose them.
constexpr const char* kBindings = R"(
MakePanel('InputPanel')
function Rec(tag)
  return function(...)
    local parts = {tag}
    for i = 1, select('#', ...) do
      local v = select(i, ...)
      if type(v) == 'userdata' then v = v.name
      elseif type(v) == 'table' then v = '(' .. v.x .. ',' .. v.y .. ')' end
      parts[#parts + 1] = tostring(v)
    end
    log[#log + 1] = table.concat(parts, ' ')
  end
end
function B() return InputPanel.gameObject:GetComponent('LuaBehaviour') end
function Child(name) return InputPanel.transform:Find(name).gameObject end
)";

// Screen points of the squares (the canvas is the 1280 x 720 screen).
constexpr Vector2 kOk{240, 560}, kPlain{440, 560}, kPad{640, 560}, kOther{840, 560}, kT1{240, 160}, kT2{390, 160},
    kScroll{940, 160};

// Constant clips, one level per button sound, so the mixer output tells them apart.
asset_fixtures::Item Tone(const std::string& name, int16_t level) {
  return {name, "AudioClip",
          asset_fixtures::Wav(1, 1, 8000, 16, asset_fixtures::Pcm16(std::vector<int16_t>(800, level)))};
}

class LuaBehaviourTest : public panel_tests::PanelTest {
 protected:
  LuaBehaviourTest() : PanelTest(kBindings) {}
  void SetUp() override {
    // Positions are offsets from the screen centre (640, 360), with y upwards: Ok at (-400, 200)
    // lies at (240, 560), which is kOk. Children of Tabs add to its offset, so T2 is at 640 - 400
    // + 150 = 390 and 360 - 200 = 160. Moving a square means changing its point above as well.
    std::string children =
        Square("Ok", -400, 200, R"({"type": "Button"})") + "," + Square("Plain", -200, 200) + "," +
        Square("Pad", 0, 200) + "," + Square("Other", 200, 200) + "," +
        R"({"name": "Tabs", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
            "sizeDelta": [100, 100], "anchoredPosition": [-400, -200]},
            "components": [{"type": "ToggleGroup", "allowSwitchOff": true}], "children": [)" +
        Square("T1", 0, 0, R"({"type": "Toggle"})") + "," + Square("T2", 150, 0, R"({"type": "Toggle"})") + "]}," +
        Square("Scroll", 300, -200, R"({"type": "ScrollRect"})");
    // Divided by 32768, the levels 3277, 6554 and 9830 give about 0.1, 0.2 and 0.3, the peaks the
    // tests look for.
    Start({{"input", PanelNode("InputPanel", children)}},
          {Tone("普通按键音", 3277), Tone("返回按键音", 6554), Tone("标签页按键音", 9830)});
    ASSERT_NE(res->LoadAudioClipSync("sounds", "普通按键音"), nullptr);  // the sounds bundle is open
    Do("Open('Input')");
    ASSERT_EQ(CurrentName(), "InputPanel");
    behaviour = pm().Find("InputPanel");
    mixer().set_capture(true);
    // Drops what opening the panel logged, so each test sees only its own lines.
    TakeLog();
  }

  engine::AudioMixer& mixer() { return engine::AudioMixer::Current(); }
  // Press and release hit the same point, which makes them a click; the frame after them lets the
  // event system deliver it.
  void Tap(Vector2 at) {
    UiInput::PointerDown(at);
    UiInput::PointerUp(at);
    engine.Step();
  }
  // The loudest sample the mixer rendered over the next frames.
  float PeakOverNextFrames(int frames = 5) {
    // Capturing is on from SetUp, so output of the frame stepped by Tap is part of the samples
    // taken here too.
    engine.Step(frames);
    std::vector<float> out = mixer().TakeCaptured();
    return engine::AudioMixer::Peak(out);
  }

  // Belongs to the panel's object, so it must not be used after a test destroys the panel.
  LuaFramework::LuaBehaviour* behaviour = nullptr;
};

TEST_F(LuaBehaviourTest, AClickOnAButtonPlaysItsSoundThenCallsTheFunctionWithTheButton) {
  // The last argument selects the sound; 1 gives the second tone, and leaving it out gives the
  // first.
  Run(lua, "B():AddClick(Child('Ok'), Rec('first'), 1)");
  Tap(kOk);
  EXPECT_EQ(TakeLog(), Strings{"first Ok"});
  EXPECT_NEAR(PeakOverNextFrames(), 0.2f, 0.01f);  // "返回按键音"

  // Binding again replaces the handler; both functions are kept until ClearClick.
  Run(lua, "B():AddClick(Child('Ok'), Rec('second'))");
  Tap(kOk);
  EXPECT_EQ(TakeLog(), Strings{"second Ok"});
  EXPECT_NEAR(PeakOverNextFrames(), 0.1f, 0.01f);  // "普通按键音"
  ASSERT_EQ(behaviour->buttons().size(), 2u);
  // A copy of the shared handle, so the function's state can still be read after ClearClick has
  // emptied the slot.
  auto first = behaviour->buttons()[0];
  Run(lua, "B():ClearClick()");
  EXPECT_FALSE(first->live());
  // ClearClick releases the functions and nulls the slots but keeps the list's length, so code
  // walking buttons() must expect null entries.
  EXPECT_EQ(behaviour->buttons().size(), 2u);
  EXPECT_EQ(behaviour->buttons()[0], nullptr);
}

TEST_F(LuaBehaviourTest, AClickBindingTakesOverTheButtonFromItsOtherListeners) {
  auto* button = behaviour->transform()->Find("Ok")->gameObject()->GetComponent<engine::Button>();
  int others = 0;
  // Added before AddClick on purpose: binding removes the listeners already on the button, so this
  // counter stays at 0.
  button->onClick.AddListener([&others] { ++others; });
  Run(lua, "B():AddClick(Child('Ok'), Rec('mine'))");
  Tap(kOk);
  EXPECT_EQ(TakeLog(), Strings{"mine Ok"});
  EXPECT_EQ(others, 0);
}

// The tap on Other comes first and must leave no line, since the listener sits on Pad alone.
TEST_F(LuaBehaviourTest, APointerClickReportsTheClickedObjectOnly) {
  Run(lua, "B():AddPointerClick(Child('Pad'), Rec('click'))");
  Tap(kOther);
  Tap(kPad);
  EXPECT_EQ(TakeLog(), Strings{"click Pad"});
  ASSERT_EQ(behaviour->buttons().size(), 1u);
}

TEST_F(LuaBehaviourTest, WithoutAButtonTheClickListenerTakesTheClickAndOtherCodesPlayTheTabSound) {
  // Plain has no Button component, so the click goes through a listener instead. Code 5 has no
  // sound of its own and falls back to the tab tone at 0.3.
  Run(lua, "B():AddClick(Child('Plain'), Rec('plain'), 5)");
  Tap(kPlain);
  EXPECT_EQ(TakeLog(), Strings{"plain Plain"});
  EXPECT_NEAR(PeakOverNextFrames(), 0.3f, 0.01f);  // "标签页按键音"
}

TEST_F(LuaBehaviourTest, WithTheSoundSwitchedOffTheClickIsSilentButStillCalled) {
  Run(lua, "B():AddClick(Child('Ok'), Rec('quiet'))");
  // Switched off after binding: the setting is consulted at each click, which is also why
  // reopening works below without a new binding.
  music->CloseSounds();
  Tap(kOk);
  EXPECT_EQ(TakeLog(), Strings{"quiet Ok"});
  EXPECT_EQ(PeakOverNextFrames(), 0.0f);
  music->OpenSounds();
  Tap(kOk);
  EXPECT_GT(PeakOverNextFrames(), 0.05f);
}

// The release is sent to the object that was pressed, even though the pointer has left it. The
// function therefore gets two objects: Pad, which it was bound to, and Other, which lies under the
// pointer.
TEST_F(LuaBehaviourTest, PointerUpReportsTheObjectUnderThePointer) {
  Run(lua, "B():AddPointerDown(Child('Pad'), Rec('down')); B():AddPointerUp(Child('Pad'), Rec('up'))");
  UiInput::PointerDown(kPad);
  UiInput::PointerMove(kOther);
  UiInput::PointerUp(kOther);
  engine.Step();
  EXPECT_EQ(TakeLog(), (Strings{"down Pad", "up Pad Other"}));
}

// Move and drag can't both be bound on one object; the drag bound second takes the place of the
// move, so no "move" line may appear.
TEST_F(LuaBehaviourTest, DragReplacesMoveAndDragEventsCarryTheHoveredObject) {
  Run(lua, R"(
    local pad = Child('Pad')
    B():AddPointerMove(pad, Rec('move'))
    B():AddPointerDrag(pad, Rec('drag'))
    B():AddPointerBeginDrag(pad, Rec('begin'))
    B():AddPointerEndDrag(pad, Rec('end')))");
  UiInput::PointerDown(kPad);
  UiInput::PointerMove(kPad + Vector2(60, 0));
  UiInput::PointerMove(kOther);
  UiInput::PointerUp(kOther);
  engine.Step();
  Strings log = TakeLog();
  // The number of drag lines isn't fixed here, so only the first line, the last one and the single
  // drag over Other are checked.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "begin Pad");
  EXPECT_EQ(std::count(log.begin(), log.end(), "move Pad Pad"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "drag Pad Other"), 1);
  EXPECT_EQ(log.back(), "end Pad Other");
}

TEST_F(LuaBehaviourTest, EveryToggleUnderTheGroupReportsItsObjectAndState) {
  Run(lua, "B():AddToggleGroupClick(Child('Tabs'), Rec('tab'))");
  // Only T2 changes state, so T1, though bound as well, adds no line.
  Tap(kT2);
  EXPECT_EQ(TakeLog(), Strings{"tab T2 true"});
  Run(lua, "B():AddToggleGroupClick(Child('Pad'), Rec('none'))");
  EXPECT_EQ(Count("tg is null"), 1);
  // Still one function: a group shares a single one among its toggles, and Pad, having no
  // ToggleGroup, adds none.
  EXPECT_EQ(behaviour->buttons().size(), 1u);
}

TEST_F(LuaBehaviourTest, AToggleInactiveWhenTheGroupIsBoundStaysUnbound) {
  engine::GameObject* t1 = behaviour->transform()->Find("Tabs/T1")->gameObject();
  // Binding looks only at toggles that are active at that moment. Activating T1 afterwards doesn't
  // bind it, so the tap on it goes unreported, and a panel has to show its toggles before binding
  // the group.
  t1->SetActive(false);
  Run(lua, "B():AddToggleGroupClick(Child('Tabs'), Rec('tab'))");
  t1->SetActive(true);
  Tap(kT1);
  Tap(kT2);
  EXPECT_EQ(TakeLog(), Strings{"tab T2 true"});
  EXPECT_EQ(behaviour->buttons().size(), 1u);
}

TEST_F(LuaBehaviourTest, ScrollEventsReachTheScrollViewAndTheScrollListener) {
  engine::GameObject* scroll = behaviour->transform()->Find("Scroll")->gameObject();
  auto* rect = scroll->GetComponent<engine::ScrollRect>();
  // A content taller than the view, so the view can move.
  engine::GameObject* content = engine::GameObject::Create("Content", scroll->transform());
  // A new object comes with a plain transform, while the scroll view's content must be a
  // RectTransform, so the transform is replaced before it gets a size.
  auto* contentRect =
      dynamic_cast<engine::RectTransform*>(content->ReplaceTransform(std::make_unique<engine::RectTransform>()));
  contentRect->set_sizeDelta(Vector2(100, 400));
  rect->set_content(contentRect);
  // Leaves only vertical movement, the direction in which the content is larger than the view.
  rect->set_horizontal(false);
  Run(lua, R"(B():AddScrollRectValueChanged(Child('Scroll'), Rec('value'))
              B():AddScrollRectValueChanged(Child('Pad'), Rec('never'))
              B():AddOnScroll(Child('Pad'), Rec('wheel')))");
  EXPECT_EQ(behaviour->buttons().size(), 2u);  // nothing kept for the object without a scroll view
  UiInput::Scroll(kScroll, Vector2(0, -1));
  UiInput::Scroll(kPad, Vector2(0, 1));
  engine.Step(2);
  Strings log = TakeLog();
  ASSERT_FALSE(log.empty());
  // Here rfind with position 0 is a "starts with" test. The coordinates after the bracket are left
  // open because they depend on the layout.
  EXPECT_EQ(log.front().rfind("value Scroll (", 0), 0u) << log.front();
  EXPECT_NE(std::find(log.begin(), log.end(), "wheel Pad"), log.end());
}

TEST_F(LuaBehaviourTest, UnusableArgumentsBindNothing) {
  // Either missing part is enough to refuse the binding: no object in the first call, no function
  // in the second.
  Run(lua, "B():AddClick(nil, Rec('x')); B():AddPointerDown(Child('Pad'), nil)");
  EXPECT_TRUE(behaviour->buttons().empty());
}

TEST_F(LuaBehaviourTest, DestructionCallsOnDestroyAfterForgettingTheFunctionsWithoutReleasingThem) {
  Run(lua, "B():AddPointerDown(Child('Pad'), Rec('down'))");
  // A shared handle taken before the destruction, so the function can be examined after the
  // behaviour is gone.
  auto kept = behaviour->buttons().front();
  Run(lua, "Engine.Object.Destroy(InputPanel.gameObject)");
  engine.Step();
  EXPECT_EQ(TakeLog(), (Strings{"OnDisable InputPanel", "OnDestroy InputPanel"}));
  // Unlike ClearClick, destruction only drops the behaviour's own handles; the function stays
  // usable for whoever else holds one.
  EXPECT_TRUE(kept->live());
  EXPECT_EQ(Count("~InputPanel was destroy!"), 1);
  // The script's field still holds the object's userdata, and in Lua a userdata never equals nil,
  // so scripts can't detect the destruction with this comparison.
  EXPECT_EQ(Run(lua, "return InputPanel.gameObject == nil")[0].ToString(), "false");
}

TEST_F(LuaBehaviourTest, AFailingLookupIsLoggedAndTheEventSkipped) {
  // OnDisable is removed first because __index runs only for absent keys; the lookup then raises
  // an error instead of finding nothing.
  Run(lua, "InputPanel.OnDisable = nil; setmetatable(InputPanel, {__index = function(_, k) error('no ' .. k) end})");
  // Disabling triggers the OnDisable lookup, which must log its failure and not let the error
  // escape.
  behaviour->set_enabled(false);
  ASSERT_GE(Lines(engine::LogLevel::Error).size(), 1u);
  EXPECT_EQ(
      Lines(engine::LogLevel::Error).back().rfind("GetLuaFunction Exception, Get LuaFunction 'OnDisable' failed:\n", 0),
      0u);
}

// A real list (100 x 300, items 50 high: 6 in view) fed by ScrollController,
// whose cells rename themselves after their item so visibility reports can be
// read back; "Plain" has no list control.
constexpr const char* kListScene = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform", "sizeDelta": [800, 600]},
   "components": [{"type": "Canvas"}], "children": [
    {"name": "List", "transform": {"type": "RectTransform", "sizeDelta": [100, 300]},
     "components": [{"type": "ScrollList"}, {"type": "ScrollController", "module": "Scroller", "visibleChanged": 3}]},
    {"name": "Cell", "transform": {"type": "RectTransform", "sizeDelta": [100, 50]},
     "components": [{"type": "MyCellView", "module": "Cell", "cellIdentifier": "cell"}]},
    {"name": "Plain", "transform": {"type": "RectTransform"}}]}
])";

// Seen writes the bare name when it gets one argument and adds + or - when it gets two, so the log
// shows both the change and the form of the call. The 'and ... or' works because an empty string
// counts as true in Lua. FlushCellView names a cell after its item, so reused cells report under
// their current item.
constexpr const char* kListScripts = R"(
seen, cellVisible = {}, {}
Scroller = {}
Scroller.__index = Scroller
function Scroller.New() return setmetatable({}, Scroller) end
function Scroller:GetNumberOfCells() return self.dataCount end
function Scroller:GetCellViewSize() return 50 end
Cell = {}
Cell.__index = Cell
function Cell.New() return setmetatable({}, Cell) end
function Cell:FlushCellView(i) self.transform.gameObject.name = 'c' .. i end
function Cell:OnVisible() cellVisible[#cellVisible + 1] = self.transform.gameObject.name end
List = {}
function Seen(...)
  local n, tr, active = select('#', ...), ...
  seen[#seen + 1] = tr.gameObject.name .. (n == 1 and '' or (active and '+' or '-'))
end
function B() return GameObject.Find('Canvas/List'):GetComponent('LuaBehaviour') end
function Start(n)
  GameObject.Find('Canvas/List'):GetComponent('ScrollController'):StartScrollView(GameObject.Find('Canvas/Cell'), n)
end
function Main() end
)";

// Expected contents of seen, first after starting with 20 items and then after scrolling by 100.
struct CellFlagCase {
  int flag;  // -1: the overload without a flag
  const char* atStart;
  const char* afterScroll;  // items 1 and 2 leave, 7 and 8 come
};

class CellVisibilityTest : public testing_support::ScriptingFixture, public testing::WithParamInterface<CellFlagCase> {
 protected:
  void SetUp() override {
    engine::SceneLoader::Build(nlohmann::json::parse(kListScene), nullptr, nullptr);
    WriteScript("Main.lua", kListScripts);
    lua = AddLuaManager();
    lua->InitStart();
    listGo = engine::GameObject::Find("Canvas/List");
    // The scene gives the list no LuaBehaviour, so it is added here, on the same object as the
    // ScrollList it will subscribe to.
    behaviour = listGo->AddComponent<LuaFramework::LuaBehaviour>();
    list = listGo->GetComponent<engine::ScrollList>();
    engine.Step();
  }
  // Joins a global script table by its name, which must hold strings; an empty table gives "".
  std::string Joined(const std::string& name) {
    return Run(lua, "return table.concat(" + name + ", ',')").front().To<std::string>();
  }
  // Raising the container's y moves the items up. At 50 per item, a distance of 100 pushes out two
  // at the top and brings in two at the bottom; the frame after it lets the list notice.
  void ScrollBy(float d) {
    auto p = list->container()->anchoredPosition();
    list->container()->set_anchoredPosition({p.x, p.y + d});
    engine.Step();
  }

  LuaFramework::LuaManager* lua = nullptr;
  engine::GameObject* listGo = nullptr;
  LuaFramework::LuaBehaviour* behaviour = nullptr;
  engine::ScrollList* list = nullptr;
};

TEST_P(CellVisibilityTest, TheFlagChoosesWhichChangesReachTheFunctionAndWithWhichArguments) {
  const CellFlagCase& c = GetParam();
  // Subscribed before the list starts, otherwise the first six cells would appear unheard.
  Run(lua, c.flag < 0 ? "B():AddCellViewVisibilityChanged(GameObject.Find('Canvas/List'), Seen)"
                      : "B():AddCellViewVisibilityChanged(GameObject.Find('Canvas/List'), Seen, " +
                            std::to_string(c.flag) + ")");
  Run(lua, "Start(20)");
  EXPECT_EQ(Joined("seen"), c.atStart);
  // Seen looks the global up on each call, so a fresh table is enough to separate the scroll from
  // the start.
  Run(lua, "seen = {}");
  ScrollBy(100);
  EXPECT_EQ(Joined("seen"), c.afterScroll);
  // The subscription joins the list's other handlers (the controller's cells
  // still hear of it) and is not one of the releasable bindings.
  EXPECT_EQ(Joined("cellVisible"), "c1,c2,c3,c4,c5,c6,c7,c8");
  EXPECT_TRUE(behaviour->buttons().empty());
  EXPECT_TRUE(Lines(engine::LogLevel::Error).empty());
}

// Flag 0 equals leaving it out: both changes arrive, with the state as second argument. Flag 1
// passes on only cells that appear and flag 2 only those that leave, both without the state. Flag
// 3 matches neither, so nothing arrives.
INSTANTIATE_TEST_SUITE_P(EachFlag, CellVisibilityTest,
                         testing::Values(CellFlagCase{-1, "c1+,c2+,c3+,c4+,c5+,c6+", "c1-,c2-,c7+,c8+"},
                                         CellFlagCase{0, "c1+,c2+,c3+,c4+,c5+,c6+", "c1-,c2-,c7+,c8+"},
                                         CellFlagCase{1, "c1,c2,c3,c4,c5,c6", "c7,c8"}, CellFlagCase{2, "", "c1,c2"},
                                         CellFlagCase{3, "", ""}));

// Uses the parameterized fixture through TEST_F, so it runs once and must not call GetParam().
TEST_F(CellVisibilityTest, WithoutAListControlOrALiveFunctionNothingIsSubscribed) {
  Run(lua, "B():AddCellViewVisibilityChanged(GameObject.Find('Canvas/Plain'), Seen, 0)");
  Run(lua, "B():AddCellViewVisibilityChanged(GameObject.Find('Canvas/List'), nil, 0)");
  Run(lua, "B():AddCellViewVisibilityChanged(nil, Seen, 0)");
  Run(lua, "Start(20)");
  EXPECT_EQ(Joined("seen"), "");
  // Six names, as nothing was scrolled. The controller's cells still get their reports, so the
  // refused calls left its subscription alone.
  EXPECT_EQ(Joined("cellVisible"), "c1,c2,c3,c4,c5,c6");
}

}  // namespace
