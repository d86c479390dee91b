/*
 * Runs coroutines on a behaviour and checks in which frame each one resumes and what ends it. A
 * test passes StartRoutine a lambda that returns a Routine and notes its progress in trace between
 * waits; the test then steps the engine and compares the notes. The first tests cover the kinds of
 * wait, including a nested routine and an operation, and the later ones cover stopping, exceptions
 * and an inactive host.
 */
#include "engine/core/AsyncOperation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

class Host : public Behaviour {};

// An operation a test completes by hand.
class ManualOp : public AsyncOperation {
 public:
  // Lets the test choose the exact moment at which the operation completes.
  void Finish() { Complete(); }
};

// Counts live instances, to prove a routine's frame (and its locals) is freed.
struct Counted {
  static inline int live = 0;
  Counted() { ++live; }
  ~Counted() { --live; }
};

class RoutineTest : public ::testing::Test {
 public:
  // The engine member is built before this body runs, so there is an engine for the object to be
  // created in.
  RoutineTest() {
    go = GameObject::Create("Host");
    host = go->AddComponent<Host>();
  }
  TestEngine engine;
  GameObject* go;
  Host* host;
  std::vector<std::string> trace;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndEachWaitResumesInItsPhase) {
  // What the body needs comes in as a parameter, because parameters are kept in the coroutine's
  // frame while captures stay in the lambda object and are lost if it goes first. The references
  // themselves must still outlive the routine.
  auto body = [](std::vector<std::string>& t) -> Routine {
    t.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await NextFrame();
    t.push_back("next@" + std::to_string(Time::frameCount()));
    co_await EndOfFrame();
    t.push_back("eof@" + std::to_string(Time::frameCount()));
    co_await Seconds(0.5f);
    t.push_back("secs@" + std::to_string(Time::frameCount()));
  };
  RoutineHandle h = host->StartRoutine(body(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"begin@0"}));
  EXPECT_TRUE(h.running());
  engine.Step(1, 0.1);  // frame 1: next-frame wait resumes, then end of frame
  EXPECT_EQ(trace, (std::vector<std::string>{"begin@0", "next@1", "eof@1"}));
  engine.Step(4, 0.1);  // time 0.5 reached at frame 5 (0.1 * 5)
  EXPECT_EQ(trace.size(), 3u);
  // The wait began at the end of frame 1, at time 0.1, so it is due at 0.6: still pending after
  // frame 5, over in frame 6.
  engine.Step(1, 0.1);
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[3], "secs@6");
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, UntilIsPolledFromTheNextFrame) {
  bool ready = false;
  auto body = [](bool& r, std::vector<std::string>& t) -> Routine {
    co_await Until([&r] { return r; });
    t.push_back("done@" + std::to_string(Time::frameCount()));
  };
  host->StartRoutine(body(ready, trace));
  engine.Step(3);
  EXPECT_TRUE(trace.empty());
  ready = true;
  engine.Step();
  // The condition turned true between frames 3 and 4, and the poll in frame 4 is the first to see
  // it.
  EXPECT_EQ(trace, (std::vector<std::string>{"done@4"}));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
  auto child = [](std::vector<std::string>& t) -> Routine {
    t.push_back("child-begin");
    co_await NextFrame();
    t.push_back("child-end");
  };
  auto parent = [child](std::vector<std::string>& t) -> Routine {
    t.push_back("parent-begin");
    co_await child(t);
    t.push_back("parent-end@" + std::to_string(Time::frameCount()));
  };
  host->StartRoutine(parent(trace));
  // Awaiting the child starts it at once, still inside StartRoutine and before any frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-begin", "child-begin"}));
  engine.Step();
  // The parent goes on in the frame in which the child ends, with no extra frame between them.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end@1"}));
}

TEST_F(RoutineTest, AwaitingAnOperationResumesInTheFrameItCompletes) {
  ManualOp op;
  auto body = [](ManualOp& o, std::vector<std::string>& t) -> Routine {
    co_await o;
    t.push_back("done@" + std::to_string(Time::frameCount()));
  };
  host->StartRoutine(body(op, trace));
  engine.Step(2);
  EXPECT_TRUE(trace.empty());
  // Completes the operation early in frame 3, so the routine can still resume in that frame. The
  // hook refers to the local op and is removed after one step, which also keeps it from finishing
  // twice.
  int hook = engine->AddFrameHook(FramePhase::EarlyUpdate, [&] { op.Finish(); });
  engine.Step();
  engine->RemoveFrameHook(hook);
  EXPECT_EQ(trace, (std::vector<std::string>{"done@3"}));
}

TEST_F(RoutineTest, StopRulesFreeTheFrameWithoutResuming) {
  auto body = [](std::vector<std::string>& t) -> Routine {
    // Lives in the coroutine's frame. The body never gets past its wait here, so the count can
    // return to 0 only when the frame itself is destroyed.
    Counted c;
    co_await NextFrame();
    t.push_back("resumed");
  };
  struct Case {
    const char* name;
    // Takes the fixture so that each way of stopping can reach the object, the host or the handle.
    std::function<void(RoutineTest&, RoutineHandle&)> stop;
  };
  std::vector<Case> cases = {
      {"by handle", [](RoutineTest& t, RoutineHandle& h) { t.host->StopRoutine(h); }},
      {"by deactivation", [](RoutineTest& t, RoutineHandle&) { t.go->SetActive(false); }},
      {"by destruction", [](RoutineTest& t, RoutineHandle&) { Object::DestroyImmediate(t.host); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The deactivation case leaves the object inactive, and an inactive host can't start a
    // routine.
    go->SetActive(true);
    if (!host) host = go->AddComponent<Host>();
    trace.clear();
    RoutineHandle h = host->StartRoutine(body(trace));
    EXPECT_EQ(Counted::live, 1);
    c.stop(*this, h);
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(h.running());
    // Two more frames give a routine that was only paused the chance to resume and show itself in
    // trace.
    engine.Step(2);
    EXPECT_TRUE(trace.empty());
    // The raw pointer isn't cleared by the destruction, so it is reset here; a case added after
    // this one then gets a new host.
    if (std::string(c.name) == "by destruction") host = nullptr;
  }
}

TEST_F(RoutineTest, DisablingTheBehaviourAloneKeepsItsRoutinesRunning) {
  auto body = [](std::vector<std::string>& t) -> Routine {
    co_await NextFrame();
    t.push_back("resumed");
  };
  host->StartRoutine(body(trace));
  // Unlike deactivating the object, which stops its routines, this turns off just the behaviour.
  host->set_enabled(false);
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"resumed"}));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineWithOneLogLine) {
  auto bad = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  auto good = [](std::vector<std::string>& t) -> Routine {
    co_await NextFrame();
    co_await NextFrame();
    t.push_back("good");
  };
  host->StartRoutine(bad(), "Bad");
  host->StartRoutine(good(trace));
  // The bad routine throws in the first frame and the good one needs the second, so its note
  // proves that it outlived the failure.
  engine.Step(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"good"}));
  EXPECT_TRUE(engine.log().Contains("Routine 'Bad' failed: boom"));
}

TEST_F(RoutineTest, InactiveHostCannotStartRoutines) {
  go->SetActive(false);
  // The co_return makes this lambda a coroutine; with an empty body it would be a plain function
  // that returns nothing.
  auto body = []() -> Routine { co_return; };
  RoutineHandle h = host->StartRoutine(body(), "R");
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(engine.log().ContainsPrefix("Routine 'R' couldn't be started"));
}

}  // namespace
