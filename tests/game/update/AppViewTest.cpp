// The loading view: its texts, bar, error button, tip dialog and diagnostics,
// on the demo's first scene.

#include "tests/game/update/UpdateWorld.h"

#include "engine/core/Application.h"
#include "engine/ui/Slider.h"
#include "game/framework/NotiConst.h"

using namespace update_testing;
using LuaFramework::AppFacade;
using LuaFramework::AppView;
using LuaFramework::NotiConst;

namespace {

// Sends notifications and clicks to the loading view, then reads its widgets, its dialog state and
// the captured log. The constructor boots a version 1 package for each test and keeps the view it
// finds, so tests start with a bound view. Notifications go through the facade as they would in
// the running game, while most clicks call the view's handlers directly. The kept pointer belongs
// to the first scene, so a test that restarts the game must ask the world for the view again.
class AppViewTest : public ::testing::Test {
 protected:
  AppViewTest() {
    world.BuildPackage(PackageTree(), 1);
    world.Boot();  // no server: the check fails and shows the error button
    view = world.view();
  }
  // Delivery is synchronous: the tests read the widgets right after a send, with no engine step
  // between.
  void Send(const char* name, std::string body) { AppFacade::Instance().SendMessageCommand(name, std::move(body)); }
  engine::GameObject* Tip() const { return view->tipGo.get(); }
  UpdateWorld world;
  AppView* view = nullptr;
};

// A numeric body sets both outputs: "42.50" becomes the text "42.50%" and a bar value of 0.425. A
// word such as "Over" changes neither, and an empty body clears the text but leaves the bar where
// it was.
TEST_F(AppViewTest, StatusPercentageAndBarFollowTheNotifications) {
  ASSERT_NE(view, nullptr);
  Send(NotiConst::UPDATE_MESSAGE, "检查版本...");
  Send(NotiConst::UPDATE_EXTRACT, "42.50");
  EXPECT_EQ(view->desc->text(), "检查版本...");
  EXPECT_EQ(view->progress->text(), "42.50%");
  EXPECT_FLOAT_EQ(view->bar->value(), 0.425f);
  Send(NotiConst::UPDATE_EXTRACT, "Over");
  EXPECT_EQ(view->progress->text(), "42.50%");
  Send(NotiConst::UPDATE_EXTRACT, "");
  EXPECT_EQ(view->progress->text(), "");
  EXPECT_FLOAT_EQ(view->bar->value(), 0.425f);
  // This name only fills the message field; the status line keeps its earlier text.
  Send(NotiConst::UPDATE_DOWNLOAD, "recorded");
  EXPECT_EQ(view->message, "recorded");
  EXPECT_EQ(view->desc->text(), "检查版本...");
}

TEST_F(AppViewTest, ErrorShowsTheButtonAndLeavesTheTexts) {
  Send(NotiConst::UPDATE_MESSAGE, "状态");
  Send(NotiConst::UPDATE_EXTRACT, "10.00");
  Send(NotiConst::UPDATE_EXTRACT, "Error");
  EXPECT_TRUE(view->button->gameObject()->activeSelf());
  EXPECT_EQ(view->desc->text(), "状态");
  EXPECT_EQ(view->progress->text(), "10.00%");
}

// One dialog serves two questions, and tipFlag decides what its buttons do. Cancelling the first
// only hides it, while confirming clears the data and reopens it as the reload question, where
// cancelling quits.
TEST_F(AppViewTest, ClearingTheCacheAsksAgainAndCancellingThatQuits) {
  AppDataUtil::SetString("player", "k", "v");
  AppDataUtil::SetString("_kept", "k", "v");
  AppDataUtil::SaveData("player", false);
  AppDataUtil::SaveData("_kept", false);
  view->OnClearClick();
  EXPECT_TRUE(Tip()->activeSelf());
  EXPECT_EQ(view->tipDesTex->text(), "是否清空缓存？");
  EXPECT_EQ(view->tipBtnTex->text(), "取消");
  view->OnCancelClick();
  EXPECT_FALSE(Tip()->activeSelf());
  view->OnClearClick();
  view->OnConfirmClick();
  EXPECT_EQ(view->tipDesTex->text(), "是否重新加载游戏?");
  EXPECT_EQ(view->tipBtnTex->text(), "退出游戏");
  EXPECT_EQ(view->tipFlag, AppView::TipFlag::SHUTDOWN);
  EXPECT_EQ(AppDataUtil::GetString("player", "k"), "");
  // The group whose name begins with an underscore survives the clear, unlike "player".
  EXPECT_EQ(AppDataUtil::GetString("_kept", "k"), "v");
  EXPECT_FALSE(engine::Application::isQuitting());
  view->OnCancelClick();
  EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(AppViewTest, ASecondWakeUpBindsAgainAndStillTakesEachNotificationOnce) {
  // The status line is replaced between the wake-ups: the second one binds the new one.
  engine::Text* before = view->desc.get();
  ASSERT_NE(before, nullptr);
  // The view binds by object name, so the old line must give up "Desc" or the lookup could find it
  // again.
  before->gameObject()->set_name("OldDesc");
  auto* fresh = engine::GameObject::Create("Desc", view->LoadingPanel.get())->AddComponent<engine::Text>();
  view->Awake();
  Send(NotiConst::UPDATE_MESSAGE, "once");
  EXPECT_EQ(view->desc.get(), fresh);
  EXPECT_EQ(fresh->text(), "once");
  EXPECT_NE(before->text(), "once");
  size_t binds = 0;
  for (const auto& t : world.engine->log().Texts())
    if (t == "[STARTUP_UI] AppView.Awake end") ++binds;
  // One line comes from the boot and one from the call above.
  EXPECT_EQ(binds, 2u);
  // Still registered after the remove-and-add, for every name.
  Send(NotiConst::UPDATE_EXTRACT, "50");
  EXPECT_EQ(view->progress->text(), "50%");
  Send(NotiConst::UPDATE_PROGRESS, "p");
  EXPECT_EQ(view->message, "p");
}

// A listener added twice would run twice per click. On the confirm button the first run would
// clear and ask about the reload, and the second would at once accept it and restart the game.
TEST_F(AppViewTest, AfterASecondWakeUpEachButtonStillDoesItsOneThing) {
  view->Awake();
  auto press = [&](const char* path) {
    engine::Transform* t = view->LoadingPanel->Find(path);
    // The assertion leaves only the lambda, not the test.
    ASSERT_NE(t, nullptr) << path;
    t->gameObject()->GetComponent<engine::Button>()->onClick.Invoke();
  };
  int before = view->GetInstanceID();
  press("Error/Clear");
  press("Tip/ConfirmBtn");  // clears, then asks about the reload: one confirm, not two
  EXPECT_EQ(view->tipFlag, AppView::TipFlag::SHUTDOWN);
  EXPECT_EQ(view->tipDesTex->text(), "是否重新加载游戏?");
  // Gives a wrongly requested restart the frames it needs to show up in the log and in the
  // instance id.
  world.engine->Step(2);
  EXPECT_FALSE(world.engine->log().Contains("~GameManager was destroyed"));
  EXPECT_EQ(world.view()->GetInstanceID(), before);
}

TEST_F(AppViewTest, TheDiagnosticLineIsWrittenAtWakeUpFirstFrameAndAfterOneSecond) {
  world.engine->Step(40);
  auto& log = world.engine->log();
  for (const char* stage : {"AwakeBeforeBind", "Start", "After1s"}) {
    SCOPED_TRACE(stage);
    EXPECT_TRUE(log.ContainsPrefix(std::string("[STARTUP_UI] AppView.") + stage + " frame:"));
  }
  EXPECT_TRUE(
      log.Contains("[STARTUP_UI] AppView.Text descFont:Default descSize:28 progressFont:Default progressSize:24"));
  std::string line;
  for (const auto& t : log.Texts())
    if (t.rfind("[STARTUP_UI] AppView.Start ", 0) == 0) line = t;
  // The leading spaces tie each part to the start of a field, so it can't match the tail of a
  // longer name.
  for (const char* part : {" platform:Android screen:1280x720 dpi:320.0 canvas:True", " renderMode:ScreenSpaceCamera",
                           " scalerRef:(1280.00, 720.00) match:1.000", " loadingSize:(1280.000000,720.000000)",
                           " rawTexture:<null>", " rawColor:RGBA(", " camTarget:<null>"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(line.find(part), std::string::npos) << line;
  }
}

TEST_F(AppViewTest, WithoutTheLoadingPanelTheViewStaysUnboundAndIgnoresNotifications) {
  // Moved to the root, the panel no longer answers to its full path, so the new view finds nothing
  // to bind.
  engine::GameObject::Find("Canvas/Windows/LoadingPanel")->transform()->SetParent(nullptr);
  auto* go = engine::GameObject::Create("Holder");
  AppView* lonely = go->AddComponent<AppView>();
  EXPECT_TRUE(world.engine->log().Contains("[STARTUP_UI] AppView failed: Canvas/Windows/LoadingPanel is null"));
  Send(NotiConst::UPDATE_MESSAGE, "x");
  // The body is still recorded in the unbound view; only the widgets are left out.
  EXPECT_EQ(lonely->message, "x");
  EXPECT_FALSE(lonely->desc);
}

TEST_F(AppViewTest, ConfirmingTheReloadRestartsFromTheFirstScene) {
  int before = view->GetInstanceID();
  view->ShowErrorTip("是否重新加载游戏?", AppView::TipFlag::SHUTDOWN);
  view->OnConfirmClick();
  world.engine->Step(2);
  EXPECT_TRUE(world.engine->log().Contains("~GameManager was destroyed"));
  // The old view went with its scene. Instance ids are compared because a new object could reuse
  // the old address.
  AppView* reloaded = world.view();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded->GetInstanceID(), before);
  EXPECT_TRUE(AppFacade::HasInstance());
}

}  // namespace
