// The panel manager driven by scripts: panels are real templates in real
// bundles, loaded through the resource manager, bound to their script tables.

#include "game/ui/panels/PanelManager.h"

#include "engine/core/Layers.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/ui/panels/PanelFixture.h"

using LuaFramework::PanelManager;
using panel_tests::PanelTest;
using Strings = std::vector<std::string>;

namespace {

// Drives the panel manager from Lua and checks what is shown, what is on the stack of opened
// windows and what the scripts were told. The scripts append lifecycle calls, broadcasts and
// callbacks to one log, which TakeLog reads and empties; tests call it before a step to leave out
// what came earlier. Do() runs code and steps until loading is over, while a bare Run leaves a
// request in flight for the tests of overlapping ones. These tables must match the bundles the
// constructor writes: eighteen windows, Bag and BagEx.
constexpr const char* kTables = R"(
for i = 1, 18 do MakePanel('Win' .. i .. 'Panel') end
MakePanel('BagPanel')
MakePanel('BagExPanel')
)";

class PanelManagerTest : public PanelTest {
 protected:
  PanelManagerTest() : PanelTest(kTables) {
    auto panels = panel_tests::Windows(18);
    panels.push_back({"bag", panel_tests::PanelNode("BagPanel")});
    panels.push_back({"bagex", panel_tests::PanelNode("BagExPanel")});
    // The extra bundle carries a text asset under a panel's name, for the test of an asset of the
    // wrong kind.
    Start(panels, {}, {{"odd", {{"OddPanel", "TextAsset", "not a panel"}}}});
    TakeLog();
  }
};

TEST_F(PanelManagerTest, AWindowIsLoadedBoundBroadcastAndCalledBack) {
  Do("Open('Win1')");
  // The order is fixed: the change is broadcast before the panel wakes, the callback runs after
  // OnEnable, and Start comes last.
  EXPECT_EQ(TakeLog(), (Strings{"Panel_Changed nil>Win1Panel", "Awake Win1Panel", "OnEnable Win1Panel", "opened Win1",
                                "Start Win1Panel"}));
  EXPECT_EQ(CurrentName(), "Win1Panel");
  engine::Transform* t = pm().Current();
  EXPECT_EQ(t->parent(), pm().Windows());
  EXPECT_EQ(t->gameObject()->layer(), engine::LayerMask::NameToLayer("UI"));
  auto* rt = dynamic_cast<engine::RectTransform*>(t);
  ASSERT_NE(rt, nullptr);
  // The template's stretched anchors and zero size have to survive being put under the window
  // layer, or the panel would no longer fill it.
  EXPECT_EQ(rt->anchorMax(), engine::Vector2(1, 1));
  EXPECT_EQ(rt->sizeDelta(), engine::Vector2(0, 0));
  EXPECT_EQ(pm().Find("Win1Panel")->viewType(), LuaFramework::ViewType::ViewWindow);
  // Binding writes gameObject and transform into the panel's script table. Index 1 is the second
  // result, the comparison with the manager's current panel.
  EXPECT_EQ(Run(lua, "return Win1Panel.gameObject.name, Win1Panel.transform == PM().Current")[1].ToString(), "true");
}

TEST_F(PanelManagerTest, EighteenWindowsOverwriteTheOldestStackEntryAndCloseBackToTheSecond) {
  for (int i = 1; i <= 18; ++i) Do("Open('Win" + std::to_string(i) + "')");
  EXPECT_EQ(CurrentName(), "Win18Panel");
  // Opening a window pushes the one it replaces, so 18 windows make 17 pushes, Win1 to Win17. The
  // stack holds 16, so Win1 is overwritten, and Items() lists the newest first.
  ASSERT_EQ(pm().opened().Count(), 16);
  EXPECT_EQ(pm().opened().Items().front(), "Win17Panel");
  EXPECT_EQ(pm().opened().Items().back(), "Win2Panel");
  TakeLog();

  // Sixteen closes go from Win18 back to Win2, the oldest name left.
  for (int i = 0; i < 16; ++i) Do("PM():ClosePanel()");
  EXPECT_EQ(CurrentName(), "Win2Panel");
  Strings log = TakeLog();
  EXPECT_EQ(log.front(), "OnDisable Win18Panel");
  EXPECT_EQ(log[1], "Panel_Changed Win18Panel>Win17Panel");
  EXPECT_EQ(log[2], "OnEnable Win17Panel");

  // With the stack empty the close is refused: one line is logged, and Win2 stays open without
  // hearing of it.
  Do("PM():ClosePanel()");
  EXPECT_EQ(Count("PanelManger.Close failed, opened stack is empty"), 1);
  EXPECT_EQ(CurrentName(), "Win2Panel");
  EXPECT_TRUE(pm().Current()->gameObject()->activeSelf());
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST_F(PanelManagerTest, ReopeningTheCurrentWindowDoesNothingAndDropsItsCallback) {
  Do("Open('Win1')");
  TakeLog();
  Do("Open('Win1')");
  // Not even the "opened" line appears: the request ends without its callback, and the window is
  // not pushed onto the stack either.
  EXPECT_EQ(TakeLog(), Strings{});
  EXPECT_FALSE(pm().isOpening());
  EXPECT_EQ(pm().opened().Count(), 0);
}

TEST_F(PanelManagerTest, ASecondCreateWhileOneIsLoadingIsDroppedAndNeverCalledBack) {
  // Both requests are made in one Run with no frame between them, so the second arrives while the
  // first is still loading.
  Run(lua, "Open('Win1'); Open('Win2')");
  EXPECT_TRUE(pm().isOpening());
  Settle();
  Strings log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "opened Win1"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "opened Win2"), 0);
  EXPECT_EQ(pm().Find("Win2Panel"), nullptr);
  // The dropped request is over: the next create is served.
  Do("Open('Win2')");
  EXPECT_EQ(CurrentName(), "Win2Panel");
}

TEST_F(PanelManagerTest, PopsShowAndHideWithoutTouchingTheStack) {
  Do("Open('Win1')");
  // BagEx opens as a pop: it goes under the pop layer, and the window below stays current.
  Do("Open('BagEx')");
  EXPECT_EQ(CurrentName(), "Win1Panel");
  LuaFramework::LuaBehaviour* pop = pm().Find("BagExPanel");
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->viewType(), LuaFramework::ViewType::ViewPop);
  EXPECT_EQ(pop->transform()->parent(), pm().Pops());
  TakeLog();

  Do("PM():ClosePanel('BagEx')");
  // Closing hides a pop without destroying it, so the pointer taken above stays valid. Opening it
  // again shows the same object, with OnEnable and the callback but no second Awake.
  EXPECT_FALSE(pop->gameObject()->activeSelf());
  EXPECT_EQ(TakeLog(), Strings{"OnDisable BagExPanel"});
  Do("Open('BagEx')");
  EXPECT_TRUE(pop->gameObject()->activeSelf());
  EXPECT_EQ(TakeLog(), (Strings{"OnEnable BagExPanel", "opened BagEx"}));
  EXPECT_EQ(CurrentName(), "Win1Panel");
  EXPECT_EQ(pm().opened().Count(), 0);
}

TEST_F(PanelManagerTest, ClosingAHiddenWindowByNameDoesNothing) {
  Do("Open('Bag')");
  Do("Open('Win1')");
  TakeLog();
  // Bag is hidden and waits on the stack. Naming it must neither close the current window nor call
  // a script.
  Do("PM():ClosePanel('Bag')");
  EXPECT_EQ(CurrentName(), "Win1Panel");
  EXPECT_EQ(TakeLog(), Strings{});
  Do("PM():ClosePanel('Nope')");
  // The manager adds "Panel" to the short name, so the line says NopePanel.
  EXPECT_EQ(Count("PanelManager.Close failed, not found panel by name:NopePanel"), 1);
}

TEST_F(PanelManagerTest, AWindowDestroyedOnTheStackIsLoadedAgainWhenClosedDownTo) {
  Do("Open('Bag')");
  Do("Open('Win1')");
  // This destroys the hidden object but leaves its name on the stack, so the close below has to
  // load the window anew.
  Do("PM():DestroyPanel('Bag')");
  EXPECT_EQ(pm().Find("BagPanel"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Canvas/Windows/BagPanel"), nullptr);
  TakeLog();

  // The bag bundle is still fully loaded: the reload takes the template from it.
  Do("PM():ClosePanel()");
  EXPECT_EQ(CurrentName(), "BagPanel");
  ASSERT_NE(pm().Find("BagPanel"), nullptr);
  EXPECT_EQ(pm().Current()->parent(), pm().Windows());
  Strings log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Panel_Changed Win1Panel>BagPanel"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Awake BagPanel"), log.end());
  ASSERT_NE(pm().Find("Win1Panel"), nullptr);
  // The window closed is hidden, not destroyed, and is still registered.
  EXPECT_FALSE(pm().Find("Win1Panel")->gameObject()->activeSelf());
}

TEST_F(PanelManagerTest, ADestroyedWindowIsCreatedAgainFromItsOpenBundle) {
  Do("Open('Bag')");
  Do("Open('Win1')");
  // Without a name the current window is destroyed, and the one below it comes back.
  Do("PM():DestroyPanel()");
  EXPECT_EQ(CurrentName(), "BagPanel");
  EXPECT_EQ(pm().Find("Win1Panel"), nullptr);
  Do("Open('Win1')");
  EXPECT_FALSE(pm().isOpening());
  EXPECT_EQ(CurrentName(), "Win1Panel");
  // The bundle is still open from the first load, so the second create must get the template from
  // it instead of failing.
  EXPECT_EQ(Count("PanelManager.Create failed, asset is nothing:Win1Panel"), 0);
}

TEST_F(PanelManagerTest, AFailedLoadClearsTheOpeningStateAndLogs) {
  Do("Open('Missing')");
  // If the state stayed set after a failure, the next create would be dropped as a second one;
  // opening Win1 below shows that it is served.
  EXPECT_FALSE(pm().isOpening());
  EXPECT_EQ(Count("PanelManager.Create failed, asset is nothing:MissingPanel"), 1);
  EXPECT_EQ(TakeLog(), Strings{});
  Do("Open('Win1')");
  EXPECT_EQ(CurrentName(), "Win1Panel");
}

TEST_F(PanelManagerTest, PreloadCreatesHiddenAndAPreloadRacingACreateRegistersOneInstance) {
  // Two loads of the same panel overlap here, and whichever finishes second must use the instance
  // that is already there.
  Run(lua, "PM():PreloadPanel('Win1', function() log[#log + 1] = 'preloaded' end); Open('Win1')");
  Settle();
  engine.Step(3);
  int instances = 0;
  // Counted among the children of the layer as well, because a second object left out of the
  // register would not show in panelCount.
  for (int i = 0; i < pm().Windows()->childCount(); ++i)
    if (pm().Windows()->GetChild(i)->gameObject()->name() == "Win1Panel") ++instances;
  EXPECT_EQ(instances, 1);
  EXPECT_EQ(pm().panelCount(), 1u);
  EXPECT_EQ(CurrentName(), "Win1Panel");
  EXPECT_TRUE(pm().Current()->gameObject()->activeSelf());

  Do("PM():PreloadPanel('Win2', function() log[#log + 1] = 'preloaded2' end)");
  ASSERT_NE(pm().Find("Win2Panel"), nullptr);
  // A preloaded window is registered but hidden, and the current one does not change.
  EXPECT_FALSE(pm().Find("Win2Panel")->gameObject()->activeSelf());
  EXPECT_EQ(CurrentName(), "Win1Panel");
  Strings log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "preloaded2"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Awake Win2Panel"), 0);  // deferred until shown
  Do("PM():PreloadPanel('Win2', function() log[#log + 1] = 'again' end)");
  // Win2 exists already, so a second preload does nothing and does not run its callback.
  EXPECT_EQ(TakeLog(), Strings{});
  Do("Open('Win2')");
  log = TakeLog();
  EXPECT_EQ(log.front(), "OnDisable Win1Panel");
  EXPECT_NE(std::find(log.begin(), log.end(), "Awake Win2Panel"), log.end());
}

TEST_F(PanelManagerTest, AFailingCallbackStillRegistersThePanelOnce) {
  Do("PM():CreatePanel('Win1', function() error('boom') end)");
  // The error in the callback must not undo the creation. Were the panel left unregistered, the
  // next Open would make a second child under the window layer.
  ASSERT_NE(pm().Find("Win1Panel"), nullptr);
  Do("Open('Win1')");
  EXPECT_EQ(pm().Windows()->childCount(), 1);
  EXPECT_FALSE(pm().isOpening());
}

TEST_F(PanelManagerTest, EmptyNamesAreScriptErrors) {
  // An empty name and nil both come back as script errors, and no opening state is left behind.
  EXPECT_THROW(Run(lua, "PM():CreatePanel('')"), engine::script::ScriptError);
  EXPECT_THROW(Run(lua, "PM():ClosePanel(nil)"), engine::script::ScriptError);
  EXPECT_FALSE(pm().isOpening());
}

TEST_F(PanelManagerTest, ClosingWithNoCurrentWindowTreatsTheNamedWindowAsNotCurrent) {
  // Preloading registers Bag while no window is current, so the close by name must not treat it as
  // the current one and reach for the empty stack. It can still be destroyed by name.
  Do("PM():PreloadPanel('Bag')");
  Do("PM():ClosePanel('Bag')");
  Do("PM():DestroyPanel('Bag')");
  EXPECT_EQ(pm().Find("BagPanel"), nullptr);
  EXPECT_EQ(Count("PanelManger.Close failed, opened stack is empty"), 0);
}

TEST_F(PanelManagerTest, EachFailureWritesItsOwnLineAndChangesNothing) {
  // A preload of a panel no bundle holds.
  Do("PM():PreloadPanel('Missing', function() log[#log + 1] = 'preloaded' end)");
  EXPECT_EQ(Count("PanelManager.Preload failed, asset is nothing:MissingPanel"), 1);
  EXPECT_EQ(pm().Find("MissingPanel"), nullptr);
  // Destroying a panel that is not there.
  Do("PM():DestroyPanel('Nope')");
  EXPECT_EQ(Count("PanelManager.Destroy failed, not found panel by name:NopePanel"), 1);
  EXPECT_EQ(TakeLog(), Strings{});

  // The current window gone behind the manager's back: the stack still names one below.
  Do("Open('Win1')");
  Do("Open('Win2')");
  // Destroyed directly, so the manager is not told. The close then finds no current window and
  // stops before the stack is touched, which leaves Win1 on it.
  engine::Object::DestroyImmediate(pm().Current()->gameObject());
  Do("PM():ClosePanel()");
  EXPECT_EQ(Count("PanelManager.Close failed, current is null"), 1);
  EXPECT_EQ(pm().opened().Count(), 1) << "nothing is popped";
}

TEST_F(PanelManagerTest, AWindowBelowWhoseBundleIsGoneFailsToReloadAndStaysCurrent) {
  Do("Open('Win1')");
  Do("Open('Win2')");
  Do("PM():DestroyPanel('Win1')");
  // Both the loaded bundle and its file are removed; with either of them left, the template could
  // still be found and the reload would succeed.
  res->UnloadAssetBundle("win1", true);
  engine::fs::RemoveAll(LuaFramework::AppConst::AppContentPath() + "win1.assetbundle");
  TakeLog();
  Do("PM():ClosePanel()");
  EXPECT_EQ(Count("PanelManager.Close failed, asset is nothing:Win1Panel"), 1);
  EXPECT_EQ(CurrentName(), "Win2Panel");
  EXPECT_TRUE(pm().Current()->gameObject()->activeSelf());
  // Nothing was broadcast and Win2 got no OnDisable: the window is not hidden until the one below
  // it is ready.
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST_F(PanelManagerTest, WithoutABroadcastFunctionPanelsStillOpenAndTheLookupIsLogged) {
  // With the field cleared, __index runs on the lookup and raises an error, so the lookup itself
  // fails instead of giving nil.
  Run(lua, "Event.Brocast = nil; setmetatable(Event, {__index = function() error('no events here') end})");
  Do("Open('Win1')");
  EXPECT_EQ(CurrentName(), "Win1Panel");
  auto texts = engine.log().Texts();
  // Compared by its beginning, since the text of the exception follows the line break.
  EXPECT_EQ(
      std::count_if(texts.begin(), texts.end(),
                    [](const std::string& t) {
                      return t.starts_with("PanelManger.GetLuaFunction Exception, not found Func by name:Brocast\n");
                    }),
      1);
}

TEST_F(PanelManagerTest, WallsHideAndShowAgainAndTheLayersAreFoundByTag) {
  engine::GameObject* walls = engine::GameObject::Find("Canvas/Walls");
  ASSERT_NE(walls, nullptr);
  Do("PM():HideWalls()");
  EXPECT_FALSE(walls->activeSelf());
  Do("PM():ShowWalls()");  // hidden objects are not found by tag: the layer is remembered
  EXPECT_TRUE(walls->activeSelf());
  EXPECT_EQ(pm().Walls(), walls->transform());

  // A search that finds nothing is not remembered, so the camera created afterwards is found by
  // the next call.
  EXPECT_EQ(pm().GuiCamera(), nullptr);
  auto* camera = engine::GameObject::Create("UICamera");
  camera->set_tag("GuiCamera");
  EXPECT_EQ(pm().GuiCamera(), camera->transform());
}

TEST_F(PanelManagerTest, APanelNameOfAnotherKindOfAssetIsNoPanel) {
  // A text under the panel's name: the load answers nothing, as for a missing asset.
  Do("Open('Odd')");
  EXPECT_EQ(Count("PanelManager.Create failed, asset is nothing:OddPanel"), 1);
  EXPECT_FALSE(pm().isOpening());
  // The wrong asset registers no panel, and the opening state is cleared as for a missing one.
  EXPECT_EQ(pm().Find("OddPanel"), nullptr);
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST(MyStackTest, PushesOverwriteTheOldestAndPopsRunBackToIt) {
  PanelManager::MyStack s(3);
  // Room for three: the fourth push overwrites "a", so Count stays 3 and the pops give d, c, b.
  // The next pop and peek throw, and the stack can still be used after that.
  for (const char* x : {"a", "b", "c", "d"}) s.Push(x);
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Peek(), "d");
  EXPECT_EQ(s.Pop(), "d");
  EXPECT_EQ(s.Pop(), "c");
  EXPECT_EQ(s.Pop(), "b");
  EXPECT_THROW(s.Pop(), std::logic_error);
  EXPECT_THROW(s.Peek(), std::logic_error);
  s.Push("e");
  EXPECT_EQ(s.Peek(), "e");
  // A stack without room is refused on construction.
  EXPECT_THROW(PanelManager::MyStack(0), std::invalid_argument);
}

}  // namespace
