// Script routines and frame beats with the stepped clock: what resumes in which
// frame, in which order within a frame, and what stops them.

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/script/FrameBeat.h"
#include "engine/script/ScriptRoutines.h"
#include "engine/script/ScriptVM.h"
#include "tests/support/ScriptTesting.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::script;
using testing_support::TestEngine;

namespace {

// Runs script routines and frame beats against a clock that moves only when a test steps it. The
// fixture gives the VM a host behaviour and defines a global script function, note, that appends
// to a global events table. A test starts routines or adds beat handlers from script, advances the
// engine by whole frames, then drains the table and compares it with what that frame should have
// produced. Draining between steps ties each note to its frame, and the order within one drain is
// the order of execution. Waiting counts, live references and the error log cover what the notes
// can't show.
class ScriptRoutinesTest : public ::testing::Test {
 protected:
  // The member initialisers have already brought up the engine and the VM when this body runs, so
  // the host object can be created here. note stays global because every later DoString is a chunk
  // of its own and couldn't see a local.
  ScriptRoutinesTest() {
    hostObject = GameObject::Create("ScriptHost");
    host = hostObject->AddComponent<Behaviour>();
    vm.routines().SetHost(host);
    vm.Start();
    vm.DoString("events = {} function note(e) events[#events + 1] = e end");
  }
  // The events noted so far, then cleared.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    // The chunk swaps in a fresh events table before unpacking the old one, so a second call
    // returns only what was noted since.
    for (const auto& v : vm.DoString("local e = events events = {} return unpack(e)")) out.push_back(v.ToString());
    return out;
  }
  using Events_ = std::vector<std::string>;

  // Declaration order matters: the engine is built before the VM and destroyed after it, and vm
  // can only bind once owner holds a VM.
  TestEngine engine;
  ScriptVM::Ptr owner = ScriptVM::Create();
  ScriptVM& vm = *owner;
  GameObject* hostObject;
  Behaviour* host;
};

TEST_F(ScriptRoutinesTest, AWaitResumesInTheFirstFrameWhoseGameTimeHasPassedIt) {
  vm.DoString(R"(
    coroutine.start(function(a, b)
      note("start " .. a .. b)
      coroutine.wait(0.5)
      note("waited at frame " .. Engine.Time.frameCount)
      coroutine.wait(0)
      note("next frame " .. Engine.Time.frameCount)
    end, "x", "y"))");
  EXPECT_EQ(Events(), Events_{"start xy"}) << "a routine runs at once up to its first wait";
  // Two frames of 0.25 add up to exactly 0.5, so reaching the due time is enough and the first
  // wait ends in frame 2. The wait of 0 that follows doesn't continue in that same frame but in
  // frame 3.
  const std::vector<Events_> perFrame = {{}, {"waited at frame 2"}, {"next frame 3"}, {}};
  for (size_t frame = 0; frame < perFrame.size(); ++frame) {
    SCOPED_TRACE(frame + 1);
    engine.Step(1, 0.25);
    EXPECT_EQ(Events(), perFrame[frame]);
  }
  EXPECT_EQ(vm.routines().waitingCount(), 0u);
}

TEST_F(ScriptRoutinesTest, StepSkipsFramesAndRealtimeWaitsIgnoreTheTimeScale) {
  // Set before the routines start, so the scaled wait never sees game time move.
  Time::set_timeScale(0);
  vm.DoString(R"(
    coroutine.start(function() coroutine.step(2) note("stepped " .. Engine.Time.frameCount) end)
    coroutine.start(function() coroutine.wait(0.5) note("scaled") end)
    coroutine.start(function() coroutine.waitrealtime(0.5) note("realtime " .. Engine.Time.frameCount) end))");
  engine.Step(1, 0.25);
  EXPECT_EQ(Events(), Events_{});
  engine.Step(1, 0.25);
  // Both become due in frame 2, one by counting two frames, the other by 2 * 0.25 = 0.5 unscaled
  // seconds.
  EXPECT_EQ(Events(), (Events_{"stepped 2", "realtime 2"}));
  engine.Step(10, 0.25);
  EXPECT_EQ(Events(), Events_{}) << "scaled time stands still at time scale 0";
  // The scale is set through a static call, not on the fixture, so the test puts it back. The
  // checks above are EXPECTs, which don't return early, so this line is reached even when one
  // fails.
  Time::set_timeScale(1);
}

TEST_F(ScriptRoutinesTest, BeatsAndEndOfFrameWaitsKeepTheFrameOrder) {
  hostObject->AddComponent<FrameBeat>()->Attach(vm);
  // The table passed as second argument to Add comes back to the handler as self, which is how it
  // can read the name.
  vm.DoString(R"(
    local obj = {name = "obj"}
    UpdateBeat:Add(function(self) note("update " .. self.name) end, obj)
    LateUpdateBeat:Add(function() note("late") end)
    coroutine.start(function()
      coroutine.waitendofframe()
      note("end of frame " .. Engine.Time.frameCount)
    end))");
  engine.Step();
  EXPECT_EQ(Events(), (Events_{"update obj", "late", "end of frame 1"}));
  engine.Step();
  // The beats repeat each frame, while the routine waited for a single end of frame and is
  // finished.
  EXPECT_EQ(Events(), (Events_{"update obj", "late"}));
}

TEST_F(ScriptRoutinesTest, BeatHandlersChangedDuringADispatchTakeEffectAsDocumented) {
  hostObject->AddComponent<FrameBeat>()->Attach(vm);
  // second is declared ahead of first so that first captures the local and not a global of that
  // name. Each run of first adds a new closure: the one from frame 1 first runs in frame 2, and
  // the one added in frame 2 doesn't run until later, which leaves exactly one "added" in the
  // second drain.
  vm.DoString(R"(
    local second
    local function first() note("first") UpdateBeat:Remove(second) UpdateBeat:Add(function() note("added") end) end
    second = function() note("second") end
    UpdateBeat:Add(first)
    UpdateBeat:Add(second)
    UpdateBeat:Add(first))");
  engine.Step();
  EXPECT_EQ(Events(), Events_{"first"}) << "a handler removed during the dispatch is skipped; adding twice keeps one";
  engine.Step();
  EXPECT_EQ(Events(), (Events_{"first", "added"}));
}

TEST_F(ScriptRoutinesTest, AFailingBeatHandlerIsLoggedWithItsTracebackAndTheOthersStillRun) {
  hostObject->AddComponent<FrameBeat>()->Attach(vm);
  // The failing handler is added first, so the note from the second proves that the dispatch went
  // on after the error.
  vm.DoString(R"(
    UpdateBeat:Add(function() error("beat failed") end)
    UpdateBeat:Add(function() note("still running") end))");
  engine.Step();
  EXPECT_EQ(Events(), Events_{"still running"});
  auto errors = engine.log().Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("UpdateBeat: chunk:2: beat failed\nstack traceback:", 0), 0u) << errors[0];
}

TEST_F(ScriptRoutinesTest, StoppingTheFrameBeatReleasesItsFunctionsAndEndsTheBeats) {
  auto* beat = hostObject->AddComponent<FrameBeat>();
  // Counted after the component exists but before Attach, so the two extra references are Attach's
  // own and Stop has to give both back.
  size_t before = vm.liveReferences();
  beat->Attach(vm);
  EXPECT_EQ(vm.liveReferences(), before + 2);
  vm.DoString("UpdateBeat:Add(function() note('beat') end)");
  engine.Step();
  EXPECT_EQ(Events(), Events_{"beat"});
  beat->Stop();
  EXPECT_EQ(vm.liveReferences(), before);
  engine.Step();
  EXPECT_EQ(Events(), Events_{});
}

TEST_F(ScriptRoutinesTest, AStoppedRoutineIsNeverResumedAndItsCoroutineIsLetGo) {
  // co is global so that the later chunk can pass it to coroutine.stop.
  vm.DoString(R"(
    co = coroutine.start(function() coroutine.wait(0.25) note("must not run") end)
    coroutine.start(function() coroutine.wait(0.25) note("runs") end))");
  EXPECT_EQ(vm.routines().waitingCount(), 2u);
  size_t refs = vm.liveReferences();
  // Stopping the same routine again, or nil, changes nothing: the waiting count falls from 2 to 1
  // and one reference goes, not two.
  vm.DoString("coroutine.stop(co) coroutine.stop(co) coroutine.stop(nil)");
  EXPECT_EQ(vm.routines().waitingCount(), 1u);
  EXPECT_EQ(vm.liveReferences(), refs - 1);
  // Half a second is well past both waits of 0.25, so a stopped routine still scheduled would have
  // shown itself.
  engine.Step(2, 0.25);
  EXPECT_EQ(Events(), Events_{"runs"});
}

TEST_F(ScriptRoutinesTest, DeactivatingTheHostDropsEveryWaitingRoutine) {
  vm.DoString("coroutine.start(function() coroutine.step() note('must not run') end)");
  hostObject->SetActive(false);
  EXPECT_EQ(vm.routines().waitingCount(), 0u);
  // Reactivating the host doesn't bring dropped routines back; three frames give a one-frame wait
  // ample time to prove it.
  hostObject->SetActive(true);
  engine.Step(3);
  EXPECT_EQ(Events(), Events_{});
}

TEST_F(ScriptRoutinesTest, AnErrorInsideARoutineIsLoggedAndEndsOnlyThatRoutine) {
  // Both routines get through frame 1 only if the error in the first leaves the second alone,
  // which needs frame 2 to finish.
  vm.DoString(R"(
    coroutine.start(function() coroutine.step() error("routine failed") end)
    coroutine.start(function() coroutine.step() coroutine.step() note("other finished") end))");
  engine.Step(2);
  EXPECT_EQ(Events(), Events_{"other finished"});
  auto errors = engine.log().Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("chunk:2: routine failed\nstack traceback:", 0), 0u) << errors[0];
}

TEST_F(ScriptRoutinesTest, WaitingOutsideARoutineOrWithoutAnActiveHostIsAScriptError) {
  EXPECT_EQ(testing_support::ScriptErrorOf(vm, "coroutine.wait(1)"),
            "chunk:1: coroutine.wait must be called inside a coroutine");
  hostObject->SetActive(false);
  // The routine itself starts and the error comes from the wait. pcall catches it inside the
  // routine so that the message can be passed on through note.
  vm.DoString("coroutine.start(function() local ok, err = pcall(coroutine.step) note(err) end)");
  auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(fs::EndsWith(events[0], ": the host of script routines is inactive")) << events[0];
}

TEST_F(ScriptRoutinesTest, ClosingTheVmDropsWaitingRoutinesWithoutResumingThem) {
  // This routine uses print and not note, because the closed VM can't be asked for its events
  // while the engine log can still be read.
  vm.DoString("coroutine.start(function() coroutine.step() print('must not run') end)");
  vm.Close();
  EXPECT_EQ(vm.routines().waitingCount(), 0u);
  // The host's own routine count must drop as well, or the engine would still be stepping
  // something on behalf of a closed VM.
  EXPECT_EQ(host->runningRoutineCount(), 0u);
  engine.Step(2);
  EXPECT_FALSE(engine.log().Contains("must not run"));
}

}  // namespace
