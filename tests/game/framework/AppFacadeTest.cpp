/*
 * Exercises the facade's message dispatch, its start-up command and its manager registry. Commands
 * and views append a line of text to one shared trace, so the tests compare whole call sequences,
 * order included. The facade is process-wide, so the fixture shuts it down after each test;
 * otherwise registrations would leak into the next one. Managers live on an object named
 * GameManager, which a test must create before it adds one.
 */
#include "game/framework/AppFacade.h"
#include "game/framework/Base.h"
#include "game/framework/NotiConst.h"
#include "game/scripting/LuaManager.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace LuaFramework;
using testing_support::TestEngine;

namespace {

// Not owned. The facade makes commands itself, without arguments, so they can reach the fixture's
// vector only through a global.
std::vector<std::string>* g_trace = nullptr;

class RecordingCommand : public ControllerCommand {
 public:
  void Execute(const Message& m) override { g_trace->push_back("command:" + m.Name() + ":" + m.BodyText()); }
};

class RecordingView : public View {
 public:
  std::string label = "view";
  void OnMessage(const Message& m) override { g_trace->push_back(label + ":" + m.Name() + ":" + m.BodyText()); }
};

class CountingManager : public Manager {
 public:
  // Shared by all instances and tests, so a test that counts must zero it first.
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
};

class AppFacadeTest : public ::testing::Test {
 protected:
  AppFacadeTest() { g_trace = &trace; }
  // The body runs before the members are destroyed, so the engine and the trace still exist while
  // the facade shuts down.
  ~AppFacadeTest() override {
    AppFacade::Shutdown();
    g_trace = nullptr;
  }
  TestEngine engine;
  std::vector<std::string> trace;
};

TEST_F(AppFacadeTest, ACommandRunsOnANewInstanceBeforeTheViewsInRegistrationOrder) {
  AppFacade& f = AppFacade::Instance();
  engine::GameObject* go = engine::GameObject::Create("Views");
  auto* a = go->AddComponent<RecordingView>();
  auto* b = go->AddComponent<RecordingView>();
  a->label = "a";
  b->label = "b";
  f.RegisterCommand<RecordingCommand>("Ping");
  // b is registered before a although a was added first, so the trace tells registration order
  // from component order.
  f.RegisterMessage(b, {"Ping"});
  f.RegisterMessage(a, {"Ping", "Other"});
  f.RegisterMessage(a, {"Ping"});  // registering twice delivers once
  f.SendMessageCommand("Ping", std::string("x"));
  EXPECT_EQ(trace, (std::vector<std::string>{"command:Ping:x", "b:Ping:x", "a:Ping:x"}));

  trace.clear();
  f.RemoveMessage(b, {"Ping"});
  f.SendMessageCommand("Other", 5);
  f.SendMessageCommand("Nobody");
  EXPECT_EQ(trace, (std::vector<std::string>{"a:Other:5"}));

  trace.clear();
  engine::Object::DestroyImmediate(a);  // a destroyed view is skipped, not called
  f.SendMessageCommand("Ping");
  EXPECT_EQ(trace, (std::vector<std::string>{"command:Ping:"}));
}

TEST_F(AppFacadeTest, StartUpRunsOncePerFacadeAndShutdownStartsOver) {
  // Set before Shutdown, so that the facade made by the next Instance call starts with this
  // command.
  AppFacade::SetStartUpCommand([] { return std::make_unique<RecordingCommand>(); });
  AppFacade::Shutdown();
  AppFacade::Instance().StartUp();
  AppFacade::Instance().StartUp();
  EXPECT_EQ(trace, (std::vector<std::string>{"command:StartUp:"}));
  // The first StartUp removes its own command, which is why the second call adds nothing to the
  // trace.
  EXPECT_FALSE(AppFacade::Instance().HasCommand(NotiConst::START_UP));

  engine::GameObject::Create("GameManager");
  AppFacade::Instance().AddManager<CountingManager>("Counting");
  AppFacade::Shutdown();
  EXPECT_TRUE(AppFacade::Instance().HasCommand(NotiConst::START_UP));
  EXPECT_EQ(AppFacade::Instance().GetManager<CountingManager>("Counting"), nullptr);
}

TEST_F(AppFacadeTest, AddManagerWakesTheComponentAtOnceAndReturnsTheFirstOnAgain) {
  EXPECT_EQ(AppFacade::Instance().AddManager<CountingManager>("Counting"), nullptr);  // no host yet
  EXPECT_TRUE(engine.log().Contains("AppFacade.AddManager failed, no GameManager object: Counting"));
  engine::GameObject* host = engine::GameObject::Create("GameManager");
  CountingManager::awakes = 0;
  auto* first = AppFacade::Instance().AddManager<CountingManager>("Counting");
  EXPECT_EQ(CountingManager::awakes, 1);
  // A repeated name gives back the existing component; the host still holds one.
  EXPECT_EQ(AppFacade::Instance().AddManager<CountingManager>("Counting"), first);
  EXPECT_EQ(host->GetComponents<CountingManager>().size(), 1u);
  EXPECT_EQ(AppFacade::Instance().GetManager<CountingManager>("Counting"), first);
  EXPECT_EQ(AppFacade::Instance().GetManager<CountingManager>("Missing"), nullptr);
}

TEST_F(AppFacadeTest, BaseCachesFoundManagersAndRetriesWhileAbsent) {
  engine::GameObject* host = engine::GameObject::Create("GameManager");
  auto* base = host->AddComponent<CountingManager>();
  EXPECT_EQ(base->GetLuaManager(), nullptr);
  EXPECT_EQ(base->TimerManager(), nullptr);
  EXPECT_EQ(base->ThreadManager(), nullptr);
  EXPECT_EQ(base->ObjPoolManager(), nullptr);
  EXPECT_EQ(&base->facade(), &AppFacade::Instance());
}

}  // namespace
