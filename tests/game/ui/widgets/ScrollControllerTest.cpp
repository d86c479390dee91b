// The list adapters on a real list control, driven by real script modules in
// the script manager's VM; frames are stepped with a fixed delta.

#include "game/ui/widgets/ScrollController.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/scroll/ScrollList.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/ScrCtrl.h"
#include "game/ui/widgets/ScrollListUtil.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <string>

using engine::GameObject;
using engine::LogLevel;
using engine::ScrollList;
using engine::script::ScriptValue;

namespace {

// A list 100 x 300 of 50-high items (6 in view), a cell template beside it,
// and a ScrCtrl list of 40-high items.
std::string Scene(int visible, bool snapping) {
  // The raw string is interrupted twice to insert the snapping flag and the visibility setting.
  // The object names matter: the scripts and the fixture find the objects by paths such as
  // "Canvas/List" and "Canvas/Cell".
  return R"([
  {"name": "Canvas", "transform": {"type": "RectTransform", "sizeDelta": [800, 600]},
   "components": [{"type": "Canvas"}], "children": [
    {"name": "List", "transform": {"type": "RectTransform", "sizeDelta": [100, 300]},
     "components": [{"type": "ScrollList", "snapping": )" +
         std::string(snapping ? "true" : "false") + R"(, "snapTweenType": 1, "snapTweenTime": 0.1},
                    {"type": "ScrollController", "module": "Scroller", "visibleChanged": )" +
         std::to_string(visible) + R"(,
                     "scrolled": true, "snapped": true, "scrollingChanged": true, "scrollTweeningChanged": true}]},
    {"name": "Cell", "transform": {"type": "RectTransform", "sizeDelta": [100, 50]},
     "components": [{"type": "MyCellView", "module": "Cell", "cellIdentifier": "cell"}]},
    {"name": "Plain", "transform": {"type": "RectTransform", "sizeDelta": [100, 300]},
     "components": [{"type": "ScrollList"}], "children": [
       {"name": "Ctrl", "transform": {"type": "RectTransform"}, "components": [{"type": "ScrCtrl"}]}]},
    {"name": "Item", "transform": {"type": "RectTransform", "sizeDelta": [100, 40]},
     "components": [{"type": "CellView", "cellIdentifier": "item"}]}]}
])";
}

// Global tables record the callbacks for the tests to read. Functions written with a colon get the
// instance as self, while the four event functions written with a dot get their values directly;
// switching the form would shift the arguments. OnVisible and OnInvisible record self.index, so a
// cell has to be filled before it is shown, or a nil would be appended and nothing recorded.
constexpr const char* kScripts = R"(
sizes, flushes, visible, invisible, scrolls, snaps, scrolling, tweening, done = {}, {}, {}, {}, {}, {}, {}, {}, {}
awakes, destroyed, fills = 0, 0, {}
Scroller = {}
Scroller.__index = Scroller
function Scroller.New() return setmetatable({}, Scroller) end
function Scroller:GetNumberOfCells() return self.dataCount end
function Scroller:GetCellViewSize(i, dir) sizes[#sizes + 1] = i; lastDir = dir; return 50 end
function Scroller.OnScrollerScrolled(pos, x, y) scrolls[#scrolls + 1] = pos end
function Scroller.OnScrollerSnapped(i) snaps[#snaps + 1] = i end
function Scroller.OnScrollingChanged(b) scrolling[#scrolling + 1] = b end
function Scroller.OnTweeningChanged(b) tweening[#tweening + 1] = b end
function Scroller:Destroy() destroyed = destroyed + 1 end
Cell = {}
Cell.__index = Cell
function Cell.New() return setmetatable({}, Cell) end
function Cell:Awake() awakes = awakes + 1; assert(self.transform ~= nil) end
function Cell:FlushCellView(i) self.index = i; flushes[#flushes + 1] = i end
function Cell:OnVisible() visible[#visible + 1] = self.index end
function Cell:OnInvisible() invisible[#invisible + 1] = self.index end
function Ctrl() return GameObject.Find('Canvas/List'):GetComponent('ScrollController') end
function Start(n) Ctrl():StartScrollView(GameObject.Find('Canvas/Cell'), n) end
function Fill(go, i) fills[#fills + 1] = i end
function Done(arg) done[#done + 1] = arg or 'none' end
function Main() end
)";

// Fixture that puts the scene, the script modules and the script manager together. The members
// stay null until Build has run, so a test calls it first.
class ScrollControllerTest : public testing_support::ScriptingFixture {
 protected:
  // The order matters. The scene exists before the scripts run, so the cell template wakes without
  // a module and is not counted in awakes. The log is cleared last, so that a test compares only
  // the error lines it causes itself.
  void Build(int visible = 0, bool snapping = false) {
    engine::SceneLoader::Build(nlohmann::json::parse(Scene(visible, snapping)), nullptr, nullptr);
    WriteScript("Main.lua", kScripts);
    lua = AddLuaManager();
    lua->InitStart();
    controller = GameObject::Find("Canvas/List")->GetComponent<ScrollController>();
    list = GameObject::Find("Canvas/List")->GetComponent<ScrollList>();
    engine.Step();
    engine.log().Clear();
  }
  void Lua(const std::string& code) { Run(lua, code); }
  // Takes the first returned value, so the argument must be a Lua expression and not a statement.
  ScriptValue Eval(const std::string& expr) { return Run(lua, "return " + expr).front(); }
  // A script array of numbers as text, "1,2,3".
  std::string List(const std::string& name) {
    // tostring lets the same helper print booleans, as in "true,false". ipairs stops at the first
    // nil, so entries after a gap would not appear.
    return Eval(
               "(function(t) local o = {} for i, v in ipairs(t) do o[i] = tostring(v) end return table.concat(o, ',') "
               "end)(" +
               name + ")")
        .To<std::string>();
  }
  void Clear(const std::string& name) { Lua(name + " = {}"); }
  // Moves the list as a drag would, then lets the frame notice.
  void ScrollBy(float d) {
    // Changes the container directly instead of asking the list to jump. A positive d raises the
    // content, which scrolls towards the end.
    auto p = list->container()->anchoredPosition();
    list->container()->set_anchoredPosition({p.x, p.y + d});
    engine.Step();
  }

  LuaFramework::LuaManager* lua = nullptr;
  ScrollController* controller = nullptr;
  ScrollList* list = nullptr;
};

TEST_F(ScrollControllerTest, StartScrollViewMeasuresEveryItemAndFlushesOnlyTheCellsInView) {
  Build();
  Lua("Start(100)");
  // Sizes are asked for once per item, also for those far outside the view, and with indices from
  // 1 to 100 as the scripts count them. Cells are created just for the 300 / 50 = 6 items in view.
  EXPECT_EQ(Eval("#sizes").To<int>(), 100);
  EXPECT_EQ(Eval("sizes[1]").To<int>(), 1);
  EXPECT_EQ(Eval("sizes[100]").To<int>(), 100);
  EXPECT_EQ(Eval("lastDir").To<int>(), 0);
  EXPECT_EQ(List("flushes"), "1,2,3,4,5,6");
  EXPECT_EQ(list->activeCellCount(), 6);
  EXPECT_EQ(Eval("Ctrl():Direction()").To<int>(), 0);
  // The instance got the count and the template; each new cell its own instance.
  EXPECT_EQ(controller->LuaInstance()->RawGet("dataCount").To<int>(), 100);
  // The template woke before the scripts ran, so only the copies have instances.
  EXPECT_EQ(Eval("awakes").To<int>(), 6);
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

TEST_F(ScrollControllerTest, ScrollingRecyclesCellsSoTheLiveCountFollowsTheView) {
  Build();
  Lua("Start(100000)");
  // A step of 37 does not divide the item height of 50, so the view mostly stops in the middle of
  // an item. Then parts of two items and five whole ones are visible, which explains the limit of
  // 7 live cells below.
  for (int i = 0; i < 50; ++i) ScrollBy(37);
  EXPECT_LE(list->activeCellCount(), 7);
  EXPECT_LE(list->activeCellCount() + list->pooledCellCount(), 8);
  // A cell script wakes once when its cell is created. Equal numbers mean that the scrolling
  // reused cells instead of creating and dropping them.
  EXPECT_EQ(Eval("awakes").To<int>(), list->activeCellCount() + list->pooledCellCount());
  // 50 x 37 = 1850: items 38 (1850..1900) to 43 are in view, 1-based.
  EXPECT_EQ(Eval("flushes[#flushes]").To<int>(), 43);
  // The list itself counts from 0, so index 37 is the item the scripts call 38, starting at 37 x
  // 50 = 1850.
  EXPECT_EQ(list->activeCells().front()->dataIndex, 37);
}

// One value of the visibility setting with the lists it should produce. As the rows below show, 0
// reports nothing, 1 cells that appear, 2 cells that disappear and 3 both.
struct VisibleCase {
  int visible;
  const char* shownAtStart;
  const char* hiddenAfterScroll;
};

class ScrollVisibleTest : public ScrollControllerTest, public testing::WithParamInterface<VisibleCase> {};

TEST_P(ScrollVisibleTest, CellVisibilityReachesTheCellScriptsAsTheSettingSays) {
  Build(GetParam().visible);
  Lua("Start(20)");
  // Read before the scroll, because items 7 and 8 would otherwise be added to the list for the
  // settings that report appearing cells.
  EXPECT_EQ(List("visible"), GetParam().shownAtStart);
  ScrollBy(100);  // items 1 and 2 leave, 7 and 8 come
  EXPECT_EQ(List("invisible"), GetParam().hiddenAfterScroll);
}

INSTANTIATE_TEST_SUITE_P(EachSetting, ScrollVisibleTest,
                         testing::Values(VisibleCase{0, "", ""}, VisibleCase{1, "1,2,3,4,5,6", ""},
                                         VisibleCase{2, "", "1,2"}, VisibleCase{3, "1,2,3,4,5,6", "1,2"}));

TEST_F(ScrollControllerTest, JumpsCentreTheItemAndClampAtBothEnds) {
  Build();
  Lua("Start(100)");
  // Without further arguments the jump centres the item. Item 5 covers 200 to 250, so its centre
  // 225 minus half the view gives 75, and the first item in view is number 2. Item 1 would give 25
  // - 150 = -125 and becomes 0; item 100 would give 4825 and becomes 4700.
  struct Case {
    const char* call;
    float position;
    int firstFlushed;
  } cases[] = {
      {"Ctrl():JumpTo(5)", 200 + 25 - 150, 2},            // item 5's centre on the view's centre
      {"Ctrl():JumpTo(1)", 0, 1},                         // first item: clamped to the start
      {"Ctrl():JumpTo(100)", 5000 - 300, 95},             // last item: clamped to the end
      {"Ctrl():JumpTo(10, 0, 0, false, 0, 0)", 450, 10},  // item 10 at the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Lua(c.call);
    EXPECT_FLOAT_EQ(list->scrollPosition(), c.position);
    EXPECT_EQ(list->activeCells().front()->dataIndex + 1, c.firstFlushed);
  }
  // The last jump leaves the view at 450 to 750, which is items 10 to 15, so 15 is the last one
  // filled.
  EXPECT_EQ(Eval("flushes[#flushes]").To<int>(), 15);
}

TEST_F(ScrollControllerTest, AnimatedJumpRunsOnTheClockAndCallsTheCompletionOnce) {
  Build();
  Lua("Start(100)");
  // The last arguments are tween type 1, a duration of 0.5 seconds, the function to call and its
  // argument. At 30 frames a second the jump takes 15 frames.
  Lua("Ctrl():JumpTo(10, 0, 0, false, 1, 0.5, Done, 'arg')");
  // The start of the tween is reported during the call itself, before a frame has passed.
  EXPECT_EQ(List("tweening"), "true");
  engine.Step(7);  // 7 / 30 s of 0.5 s, linear
  EXPECT_NEAR(list->scrollPosition(), 450 * (7.0 / 15), 1);
  EXPECT_EQ(Eval("#done").To<int>(), 0);
  // Makes 17 frames in total, two more than the tween needs. The position must end exactly on 450
  // and the completion must not be called a second time in the extra frames.
  engine.Step(10);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 450);
  EXPECT_EQ(List("tweening"), "true,false");
  EXPECT_EQ(List("done"), "arg");
  EXPECT_GT(Eval("#scrolls").To<int>(), 5);
  // Without an argument the function is called with none.
  Lua("Ctrl():JumpTo(1, 0, 0, false, 0, 0, Done, nil)");
  // No frame is stepped here: with tween type 0 and no duration the jump finishes, and calls the
  // function, before JumpTo returns.
  EXPECT_EQ(List("done"), "arg,none");
}

TEST_F(ScrollControllerTest, ReloadsKeepThePositionOrReanchorIt) {
  Build();
  Lua("Start(100)");
  Lua("Ctrl():JumpTo(21, 0, 0, false, 0, 0)");
  // Item 21 starts at 20 x 50 = 1000. The later expectations build on this position, so the test
  // stops here if it is wrong.
  ASSERT_FLOAT_EQ(list->scrollPosition(), 1000);
  Clear("flushes");
  Lua("Ctrl():UpdateScrollView(200)");
  EXPECT_FLOAT_EQ(list->scrollPosition(), 1000);
  // The cells in view are filled again although the position did not change, since the data behind
  // them may have.
  EXPECT_EQ(List("flushes"), "21,22,23,24,25,26");
  Lua("Ctrl():FlushScrollView()");
  EXPECT_FLOAT_EQ(list->scrollPosition(), 1000);
  // Item 3's edge was 1000 - 100 = 900 above the view top; item 5's now is.
  Lua("Ctrl():FlushScrollView(3, 5)");
  EXPECT_FLOAT_EQ(list->scrollPosition(), 1100);
  // An anchor of 1 reaches the list as 0, the item before the first: it
  // counts as the first item's edge (0), and 3 as item 2's (50).
  Lua("Ctrl():FlushScrollView(1, 3)");
  // The previous position 1100 lies 1100 past the edge counted as 0, and the same distance from
  // the edge at 50 gives 1150.
  EXPECT_FLOAT_EQ(list->scrollPosition(), 1150);
  // A count that shrinks pulls the position back inside the list.
  Lua("Ctrl():UpdateScrollView(10)");
  // Ten items are 500 high and the view takes 300, so 200 is the furthest position and item 10 is
  // the last one in view.
  EXPECT_FLOAT_EQ(list->scrollPosition(), 500 - 300);
  EXPECT_EQ(Eval("flushes[#flushes]").To<int>(), 10);
}

TEST_F(ScrollControllerTest, SnappingSettlesTheItemUnderTheCentreAndReportsItOneBased) {
  Build(0, true);
  Lua("Start(100)");
  ScrollBy(210);  // centre at 360: item 8 (350..400)
  // Ten frames are a third of a second, well over the snap time of 0.1 seconds set in the scene.
  engine.Step(10);
  EXPECT_EQ(List("snaps"), "8");
  // Item 8 has its centre at 375, and subtracting half the view height puts it in the middle.
  EXPECT_FLOAT_EQ(list->scrollPosition(), 375 - 150);
  // Further frames with the list at rest must not snap or report again.
  engine.Step(5);
  EXPECT_EQ(List("snaps"), "8");
}

TEST_F(ScrollControllerTest, WithoutTheListModuleNothingIsBoundAndTheListStaysEmpty) {
  Build();
  // The module is removed after Build, which works because the controller looks it up when the
  // list is started.
  Lua("Scroller = nil; Start(10)");
  auto errors = Lines(LogLevel::Error);
  // Other lines may be logged between the two expected ones, so the first is searched for and the
  // second has to be the last. The check also protects the call to back() from an empty list.
  ASSERT_GE(errors.size(), 2u);
  EXPECT_NE(
      std::find(errors.begin(), errors.end(), "ScrollController.GetInstance Exception, not found Module:Scroller"),
      errors.end());
  EXPECT_EQ(errors.back(), "ScrollerController.SetData failed, invalid instance");
  EXPECT_EQ(list->dataSource(), nullptr);
  EXPECT_EQ(list->activeCellCount(), 0);
}

TEST_F(ScrollControllerTest, BeforeStartTheOperationsThatDoNotLookFindNoList) {
  Build();
  // -1 means that there is no list yet; a started vertical list answers 0.
  EXPECT_EQ(Eval("Ctrl():Direction()").To<int>(), -1);
  Lua("Ctrl():RecycleAllCells(); Ctrl():JumpTo(5)");
  // The exact list shows that RecycleAllCells passes silently before the start, while JumpTo
  // reports the missing list.
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"ScrollController.JumpTo Exception, Scroller is null"});
}

TEST_F(ScrollControllerTest, DestroyingTheControllerTellsTheInstanceAndClearsItsCell) {
  Build();
  Lua("Start(5); inst = Ctrl()");
  // Keeps its own handle on the script instance, because the controller must not be read once it
  // has been destroyed.
  auto instance = controller->LuaInstance();
  engine::Object::DestroyImmediate(controller);
  EXPECT_EQ(Eval("destroyed").To<int>(), 1);
  // The script table can outlive the controller, so its "cell" entry is cleared to leave no
  // reference to the destroyed component.
  EXPECT_TRUE(instance->RawGet("cell").IsNil());
}

TEST_F(ScrollControllerTest, UtilListOperationsDriveScrCtrlWithZeroBasedIndices) {
  Build();
  Lua(R"(
    local ctrl = GameObject.Find('Canvas/Plain/Ctrl')
    assert(LuaFramework.Util.CallMethod ~= nil)
    LuaFramework.Util.StartScrollView(ctrl, GameObject.Find('Canvas/Item'), Fill, 20)
  )");
  // Unlike ScrollController, this path hands the list's own indices to the function, so they start
  // at 0. 300 / 40 = 7.5, so the eighth item is partly visible and gets a cell too.
  EXPECT_EQ(List("fills"), "0,1,2,3,4,5,6,7");  // 300 / 40: eight cells
  auto* plain = GameObject::Find("Canvas/Plain")->GetComponent<ScrollList>();
  auto* ctrl = GameObject::Find("Canvas/Plain/Ctrl")->GetComponent<ScrCtrl>();
  Lua("LuaFramework.Util.FreshScrollView(GameObject.Find('Canvas/Plain/Ctrl'), -1, -1, -1)");
  // A count of -1 keeps the current number of items.
  EXPECT_EQ(ctrl->totalCellCount, 20);
  Lua("LuaFramework.Util.JumpToDataIndex(GameObject.Find('Canvas/Plain/Ctrl'), 5021, 0, 0, 0)");
  // 5021 names item 5, which is index 4 and starts at 4 x 40 = 160.
  EXPECT_FLOAT_EQ(plain->scrollPosition(), 160);
  Lua("LuaFramework.Util.FreshScrollView(GameObject.Find('Canvas/Plain/Ctrl'), 30, -1, -1)");
  EXPECT_EQ(ctrl->totalCellCount, 30);
  EXPECT_FLOAT_EQ(plain->scrollPosition(), 160);
  Clear("fills");
  Lua("LuaFramework.Util.JumpToDataIndex(GameObject.Find('Canvas/Plain/Ctrl'), 30010, 0, 0, 0)");
  // 30010 names item 30, index 29. It starts at 1160, but the furthest position is 1200 - 300 =
  // 900, so the jump stops there and index 29 is the last one filled.
  EXPECT_EQ(Eval("fills[#fills]").To<int>(), 29);
  Lua("LuaFramework.Util.RecycleAllCells(GameObject.Find('Canvas/Plain/Ctrl'))");
  EXPECT_EQ(plain->activeCellCount(), 0);
  // Missing targets do nothing.
  Lua("LuaFramework.Util.RecycleAllCells(nil); LuaFramework.Util.FreshScrollView(GameObject.Find('Canvas/Item'), 1, 1, "
      "1)");
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

TEST_F(ScrollControllerTest, FreshScrollViewBeforeStartLogsTheUninitialisedList) {
  Build();
  // StartScrollView has not been called for this object, so there is no list to refresh; one error
  // line is expected and no failure of the script.
  Lua("LuaFramework.Util.FreshScrollView(GameObject.Find('Canvas/Plain/Ctrl'), 3, -1, -1)");
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"错误：Scroller 未初始化！"});
}

TEST(ScrollListUtilTest, ThePackedJumpNumberDecodes) {
  // The thousands hold the item counted from 1, the next two digits the tween type, and a last
  // digit of 1 or more in these rows turns spacing on. 12345 splits into 12, 34 and 5, giving
  // index 11, type 34 and spacing. 0 gives index -1, so a caller has to expect a result below the
  // first item.
  struct Case {
    int num, index, type;
    bool spacing;
  } cases[] = {{5021, 4, 2, true}, {5020, 4, 2, false}, {1000, 0, 0, false}, {12345, 11, 34, true}, {0, -1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    auto j = ScrollListUtil::Decode(c.num);
    EXPECT_EQ(j.dataIndex, c.index);
    EXPECT_EQ(j.tweenType, c.type);
    EXPECT_EQ(j.useSpacing, c.spacing);
  }
}

}  // namespace
