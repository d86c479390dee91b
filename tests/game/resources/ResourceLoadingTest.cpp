// The asset loading interface: validation, the synchronous and asynchronous
// cores, request queues, callbacks, primary bundles and single-asset unloads.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ShaderVariantCollection.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Time.h"
#include "engine/render/PngCodec.h"
#include "tests/game/resources/ResourceFixture.h"

#include <filesystem>
#include <stdexcept>

using namespace resource_tests;
using engine::AudioClip;
using engine::Prefab;
using engine::TextAsset;

namespace {

// Stage for the loading tests. ui mixes kinds so that a request can name an asset of the wrong
// one, a and b share the dependency d so that one can hold it open while the other is being
// fetched, and p0 to p6 serve the primary preload.
class LoadingTest : public ResourceTest {
 protected:
  void SetUp() override {
    std::vector<BundleDef> defs = {
        {"ui.assetbundle", {}, {Template("Hero"), Template("Villain"), Clip("Beep"), Text("note")}},
        {"a.assetbundle", {"d.assetbundle"}, {Template("a1")}},
        {"b.assetbundle", {"d.assetbundle"}, {Template("b1")}},
        {"d.assetbundle", {}, {Template("d1")}},
    };
    for (int i = 0; i < 7; ++i) {
      BundleDef p{"p" + std::to_string(i) + ".assetbundle", {}, {Text("x")}};
      // Only p0 carries a shader variant collection, which the preload test later expects to find
      // warmed up.
      if (i == 0)
        p.items.push_back({"Variants", "ShaderVariantCollection", R"({"variants": [{"shader": "UI/Default"}]})"});
      defs.push_back(p);
    }
    Build(defs);
  }

  // The first call creates and initialises the manager, later ones return the same one. A test
  // that removes a bundle file does so before its first M(), so the manager starts with the file
  // already gone.
  ResourceManager& M() { return Manager(); }
};

// ---- Validation ----

struct BadNames {
  // Label for the failure trace, naming the form of call that went wrong.
  const char* form;
  std::function<void(ResourceManager&, ScriptCallback)> call;
  const char* message;
};

TEST_F(LoadingTest, InvalidNamesThrowTheirMessageQueueNothingAndReleaseTheCallback) {
  const Names none;
  const BadNames cases[] = {
      {"sync, empty bundle", [](ResourceManager& m, ScriptCallback) { m.LoadGameObjectSync("", "Hero"); },
       "'abName' is null or empty"},
      {"sync, empty asset", [](ResourceManager& m, ScriptCallback) { m.LoadAudioClipSyncFromBundle("ui", ""); },
       "'assetName' is null or empty"},
      {"sync list, empty bundle", [](ResourceManager& m, ScriptCallback) { m.LoadGameObjectsSync("", {"Hero"}); },
       "'abName' is null or empty"},
      {"sync list, no names", [&](ResourceManager& m, ScriptCallback) { m.LoadAudioClipsSyncFromBundle("ui", none); },
       "'assetNames' is either null or invalid length"},
      {"async, empty bundle",
       [](ResourceManager& m, ScriptCallback f) { m.LoadGameObjectAsync("", "Hero", std::move(f)); },
       "'abName' is null or empty"},
      {"async, empty asset",
       [](ResourceManager& m, ScriptCallback f) { m.LoadAudioClipAsyncFromBundle("ui", "", std::move(f)); },
       "'assetName' is null or empty"},
      {"async list, no names",
       [&](ResourceManager& m, ScriptCallback f) { m.LoadGameObjectsAsync("ui", none, std::move(f)); },
       "'assetNames' is either null or invalid length"},
      {"async list, empty bundle",
       [](ResourceManager& m, ScriptCallback f) { m.LoadAudioClipsAsyncFromBundle("", {"Beep"}, std::move(f)); },
       "'abName' is null or empty"},
      {"generic", [](ResourceManager& m, ScriptCallback) { m.LoadAssetSync<TextAsset>("ui", ""); },
       "'assetName' is null or empty"},
      {"primary",
       [](ResourceManager& m, ScriptCallback f) {
         // The valid p0 stands before the empty name on purpose: the check below that p0 has no
         // requests shows that the whole list is validated before the first bundle is asked for.
         m.InitPrimaryBundles({"p0", ""}, std::move(f));
       },
       "'abName' is null or empty"},
  };
  for (const BadNames& c : cases) {
    SCOPED_TRACE(c.form);
    int releasedBefore = script.released;
    try {
      // A function is made for the synchronous forms too. They ignore it, so it is released when
      // the lambda's parameter goes away, and the count below rises by one in those cases just as
      // in the asynchronous ones.
      c.call(M(), script.Function());
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(script.released, releasedBefore + 1);
    EXPECT_FALSE(M().HasLoadRequests("ui.assetbundle"));
    EXPECT_FALSE(M().HasLoadRequests("p0.assetbundle"));
  }
  EXPECT_EQ(M().LoadedBundleCount(), 1u);  // the manifest bundle only
  // Ten frames give a request queued by mistake the time to call back.
  engine.Step(10);
  EXPECT_TRUE(script.calls.empty());
}

// ---- Synchronous loads ----

TEST_F(LoadingTest, SynchronousListsHoldOneElementPerNameEmptyWhereTheAssetIsMissing) {
  auto one = M().LoadGameObjectsSync("ui", {"Hero"});
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  ASSERT_NE((*one)[0], nullptr);
  EXPECT_EQ((*one)[0]->name(), "Hero");

  // The full file name and the short one used above reach the same bundle. A missing asset leaves
  // a null in its place, so an index in the result still matches the index in the list of names.
  auto three = M().LoadGameObjectsSyncFromBundle("ui.assetbundle", {"Hero", "Nobody", "Villain"});
  ASSERT_TRUE(three);
  ASSERT_EQ(three->size(), 3u);
  EXPECT_NE((*three)[0], nullptr);
  EXPECT_EQ((*three)[1], nullptr);
  EXPECT_NE((*three)[2], nullptr);
  // The synchronous path asks for the kind: a clip is no template.
  EXPECT_EQ(M().LoadGameObjectSyncFromBundle("ui", "Beep"), nullptr);
  EXPECT_NE(M().LoadAudioClipSyncFromBundle("ui", "Beep"), nullptr);
  // Four loads were made but only the first, not being a FromBundle form, recorded a use.
  EXPECT_EQ(Refs("ui.assetbundle"), (Names{"ui.assetbundle"}));
}

TEST_F(LoadingTest, ASynchronousFromBundleLoadOfABundleNotOpenIsRefused) {
  EXPECT_EQ(M().LoadAudioClipSyncFromBundle("ui", "Beep"), nullptr);
  EXPECT_TRUE(
      engine.log().Contains("LoadAssetBundleDirect 资源加载错误，未完全加载的资源必须强制增加引用:ui.assetbundle"));
  EXPECT_TRUE(engine.log().Contains("LoadAssetDirect failed, abName:ui.assetbundle"));
  // An empty optional means the bundle was refused, unlike a list with null elements, which means
  // the bundle was there and assets were not.
  EXPECT_FALSE(M().LoadGameObjectsSyncFromBundle("ui", {"Hero"}));
  EXPECT_TRUE(engine.log().Contains("LoadAssetsDirect failed, abName:ui.assetbundle"));
  // The refusal must not open the bundle as a side effect.
  EXPECT_FALSE(Open("ui.assetbundle"));
}

// ---- Asynchronous loads ----

TEST_F(LoadingTest, AnAsynchronousListWithAMissingMiddleAssetGetsThreeElementsWithTheMiddleEmpty) {
  M().LoadGameObjectsAsync("ui", {"Hero", "Nobody", "Villain"}, script.Function());
  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  EXPECT_EQ(script.calls, (Names{"[Hero,,Villain]"}));
  // A callback is released once it has been called, so no script function is left alive.
  EXPECT_EQ(script.live(), 0);
}

TEST_F(LoadingTest, AReferencingRequestOnAFullyLoadedBundleIsRefusedAndAFromBundleOneIsServedWithoutAUse) {
  ASSERT_NE(M().LoadGameObjectSync("ui", "Hero"), nullptr);
  // A use may only be added while the bundle is not yet fully loaded. The synchronous load above
  // completed it, so this request is turned down at once: its function is released uncalled and no
  // queue appears.
  M().LoadGameObjectAsync("ui", "Villain", script.Function("ref"));
  EXPECT_TRUE(engine.log().Contains("LoadAssetAsync 资源加载错误，完成加载的资源不能再增加引用:ui.assetbundle"));
  EXPECT_EQ(script.released, 1);
  EXPECT_FALSE(M().HasLoadRequests("ui.assetbundle"));

  M().LoadGameObjectAsyncFromBundle("ui", "Villain", script.Function("from"));
  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  // A few more frames, so that a late call of the refused function would show up in the list.
  engine.Step(3);
  EXPECT_EQ(script.calls, (Names{"from:Villain"}));
  EXPECT_EQ(Refs("ui.assetbundle"), (Names{"ui.assetbundle"}));
}

TEST_F(LoadingTest, AFromBundleRequestOnABundleNotFullyLoadedIsRefusedAndReleased) {
  M().LoadAudioClipsAsyncFromBundle("ui", {"Beep"}, script.Function());
  EXPECT_TRUE(engine.log().Contains("LoadAssetAsync 资源加载错误，未完全加载的资源必须强制增加引用:ui.assetbundle"));
  // Checked before any frame runs: the refusal releases the function within the call itself.
  EXPECT_EQ(script.released, 1);
  engine.Step(5);
  EXPECT_TRUE(script.calls.empty());
  EXPECT_FALSE(Open("ui.assetbundle"));
}

TEST_F(LoadingTest, TwoRequestsForAnUnopenedBundleInOneFrameShareOneFetchAndOneRoutine) {
  M().LoadAudioClipAsync("ui", "Beep", script.Function("1"));
  // The count is taken after the first request and compared after the second, so the test does not
  // depend on how many routines one fetch needs.
  size_t routines = M().runningRoutineCount();  // the request routine and its nested fetch
  M().LoadAudioClipAsync("ui.assetbundle", "Beep", script.Function("2"));
  // The two spellings of the name end up in one queue, and both requests still wait because the
  // fetch has not finished.
  EXPECT_EQ(M().PendingRequestCount("ui.assetbundle"), 2u);
  EXPECT_EQ(M().runningRoutineCount(), routines);
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 2; }));
  EXPECT_EQ(script.calls, (Names{"1:Beep", "2:Beep"}));
  // One shared fetch still records two uses, one per request, so two releases are needed to give
  // them back.
  EXPECT_EQ(Refs("ui.assetbundle"), (Names{"ui.assetbundle", "ui.assetbundle"}));
  EXPECT_FALSE(M().HasLoadRequests("ui.assetbundle"));
  EXPECT_EQ(script.live(), 0);
  EXPECT_EQ(M().runningRoutineCount(), 0u);
}

TEST_F(LoadingTest, QueuedRequestsAreServedInArrivalOrderOneAssetAtATimeByOneRoutine) {
  // Opening the bundle beforehand takes the fetch out of the picture, so the frames measured below
  // are spent on assets only.
  ASSERT_NE(M().LoadGameObjectSync("ui", "Hero"), nullptr);
  std::vector<int> frames;
  auto at = [&] { frames.push_back(engine::Time::frameCount()); };
  M().LoadGameObjectAsyncFromBundle("ui", "Villain", script.Function("", at));
  M().LoadGameObjectsAsyncFromBundle("ui", {"Hero", "Villain"}, script.Function("", at));
  M().LoadGameObjectAsyncFromBundle("ui", "Hero", script.Function("", at));
  EXPECT_EQ(M().runningRoutineCount(), 1u);
  EXPECT_EQ(M().PendingRequestCount("ui.assetbundle"), 2u);  // the first is being served
  ASSERT_TRUE(StepUntil([&] {
    // Looked at again in each frame: a second routine running beside the first would break the
    // order of arrival.
    EXPECT_LE(M().runningRoutineCount(), 1u);
    return script.calls.size() == 3;
  }));
  EXPECT_EQ(script.calls, (Names{"Villain", "[Hero,Villain]", "Hero"}));
  // One asset per frame: the list took two.
  ASSERT_EQ(frames.size(), 3u);
  // If the first callback came in frame n, the list of two assets calls back in n + 2 and the last
  // request in n + 3.
  EXPECT_EQ(frames[1] - frames[0], 2);
  EXPECT_EQ(frames[2] - frames[1], 1);
}

TEST_F(LoadingTest, ACallbackThatAsksForTheSameBundleAgainGetsAFreshQueueAndRoutine) {
  bool askedAgain = false;
  M().LoadGameObjectAsync("ui", "Hero", script.Function("first", [&] {
    // The emptied queue is dropped before the last callback runs. If it were still there, a
    // request made from inside the callback would join a queue that its routine is about to leave.
    EXPECT_FALSE(M().HasLoadRequests("ui.assetbundle"));
    // Fully loaded now: a referencing request is refused, a FromBundle one queues.
    M().LoadGameObjectAsync("ui", "Villain", script.Function("refused"));
    M().LoadGameObjectAsyncFromBundle("ui", "Villain", script.Function("again"));
    askedAgain = M().HasLoadRequests("ui.assetbundle");
  }));
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 2; }));
  EXPECT_TRUE(askedAgain);
  EXPECT_EQ(script.calls, (Names{"first:Hero", "again:Villain"}));
  EXPECT_EQ(script.live(), 0);
  // The refused request added no use and the FromBundle one never does, which leaves the one from
  // the first request.
  EXPECT_EQ(Refs("ui.assetbundle"), (Names{"ui.assetbundle"}));
}

TEST_F(LoadingTest, JoinedRequestsOfAnotherKindGetResultsOfTheKindThatStartedTheQueue) {
  // The first request decides the kind for the whole queue. The clip requests that join it are
  // therefore looked up as templates: Beep is none, so it gives nil or an empty element, while
  // Villain is found even though the call asked for clips.
  M().LoadGameObjectAsync("ui", "Hero", script.Function("template"));
  M().LoadAudioClipAsync("ui", "Beep", script.Function("clip"));
  M().LoadAudioClipsAsync("ui", {"Beep", "Villain"}, script.Function("clips"));
  std::optional<std::vector<AudioClip*>> typed;
  // The typed action is queued last, so once it has run the three script callbacks before it have
  // run too.
  M().LoadAssetsAsync<AudioClip>("ui", {"Beep"}, [&](const AssetResult& r) { typed = r.ArrayOf<AudioClip>(); });
  ASSERT_TRUE(StepUntil([&] { return typed.has_value(); }));
  EXPECT_EQ(script.calls, (Names{"template:Hero", "clip:nil", "clips:[,Villain]"}));
  ASSERT_EQ(typed->size(), 1u);
  EXPECT_EQ((*typed)[0], nullptr);

  // And the other way round: a queue started for clips.
  script.calls.clear();
  // Four requests recorded four uses, whatever kind they asked for, so it takes four releases to
  // close the bundle. It has to be closed because referencing requests are refused on a loaded
  // one.
  M().UnloadAssetBundle("ui");
  M().UnloadAssetBundle("ui");
  M().UnloadAssetBundle("ui");
  M().UnloadAssetBundle("ui");
  ASSERT_FALSE(Open("ui.assetbundle"));
  M().LoadAudioClipAsync("ui", "Beep", script.Function("clip"));
  M().LoadGameObjectAsync("ui", "Hero", script.Function("template"));
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 2; }));
  EXPECT_EQ(script.calls, (Names{"clip:Beep", "template:nil"}));
}

TEST_F(LoadingTest, InProcessActionsReceiveTheAssetOrTheArray) {
  Prefab* hero = nullptr;
  std::optional<std::vector<Prefab*>> both;
  M().LoadAssetAsync<Prefab>("ui", "Hero", [&](const AssetResult& r) { hero = r.As<Prefab>(); });
  // This joins the queue of the request above, so by the time both is filled hero has been set as
  // well.
  M().LoadAssetsAsync<Prefab>("ui", {"Hero", "Villain"}, [&](const AssetResult& r) { both = r.ArrayOf<Prefab>(); });
  ASSERT_TRUE(StepUntil([&] { return both.has_value(); }));
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->name(), "Hero");
  ASSERT_EQ(both->size(), 2u);
  // The same pointer: a second request for an asset gets the object that is already loaded, not
  // another copy.
  EXPECT_EQ((*both)[0], hero);
  EXPECT_EQ((*both)[1]->name(), "Villain");
}

TEST_F(LoadingTest, ReleasingABundleWhileRequestsWaitIsRefusedButTheUseIsRemoved) {
  ASSERT_NE(M().LoadGameObjectSync("ui", "Hero"), nullptr);
  // A FromBundle request records no use, so the release below takes away the only one and the
  // waiting request alone keeps the bundle open.
  M().LoadGameObjectAsyncFromBundle("ui", "Villain", script.Function());
  M().UnloadAssetBundle("ui");
  EXPECT_TRUE(
      engine.log().Contains("UnloadAssetBundleInternal failed, some requests remain to be loaded. "
                            "abName:ui.assetbundle refName:ui.assetbundle"));
  EXPECT_TRUE(Open("ui.assetbundle"));
  EXPECT_TRUE(Refs("ui.assetbundle").empty());
  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  EXPECT_EQ(script.calls, (Names{"Villain"}));
  // The refused close is not made up for once the queue has drained: the bundle stays open with no
  // uses.
  EXPECT_TRUE(Open("ui.assetbundle"));
}

TEST_F(LoadingTest, AFailedFetchCallsEveryWaitingRequestBackWithNothingAfterRecordingItsUse) {
  std::filesystem::remove(ContentDir() + "ui.assetbundle");
  M().LoadGameObjectAsync("ui", "Hero", script.Function("one"));
  M().LoadGameObjectsAsync("ui", {"Hero", "Villain"}, script.Function("list"));
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 2; }));
  EXPECT_EQ(script.calls, (Names{"one:nil", "list:nil"}));
  // Each of the two requests tries to record its use before it is called back, and each attempt
  // finds no entry for the bundle that never opened, hence two lines.
  EXPECT_EQ(Count("IncreaseAssetBundleRef Exception, not found AssetBundleInfo:ui.assetbundle"), 2);
  EXPECT_TRUE(engine.log().Contains("OnLoadAsset failed, broken bundle:ui.assetbundle"));
  EXPECT_FALSE(M().HasLoadRequests("ui.assetbundle"));
  EXPECT_FALSE(M().IsProgressing("ui.assetbundle"));
  EXPECT_EQ(script.live(), 0);
}

TEST_F(LoadingTest, ACallbackThatThrowsDoesNotStopTheQueue) {
  // The throwing action comes first in the queue, so Villain can only arrive if the routine
  // survives the exception.
  M().LoadAssetAsync<Prefab>("ui", "Hero", [](const AssetResult&) { throw std::runtime_error("boom"); });
  M().LoadGameObjectAsync("ui", "Villain", script.Function());
  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  EXPECT_EQ(script.calls, (Names{"Villain"}));
  // The exception's own text follows the message after a line break.
  EXPECT_TRUE(engine.log().Contains("OnLoadAsset failed, callback raised:ui.assetbundle\nboom"));
}

// A fetch of a in flight while its dependency d is open only through b: the
// script releases b, and d must stay for a's waiting request.
TEST_F(LoadingTest, ADependencyOpenWhenAFetchBeganStaysOpenForTheWaitingRequest) {
  ASSERT_NE(M().LoadGameObjectSync("b", "b1"), nullptr);
  // d was opened only as a dependency, so its single use carries the name of b and not its own.
  ASSERT_EQ(Refs("d.assetbundle"), (Names{"b.assetbundle"}));
  M().LoadGameObjectAsync("a", "a1", script.Function());
  // The fetch must be under way before b is released, otherwise nothing would hold d.
  ASSERT_TRUE(M().IsProgressing("a.assetbundle"));
  M().UnloadAssetBundle("b");
  EXPECT_FALSE(Open("b.assetbundle"));
  EXPECT_TRUE(Open("d.assetbundle"));
  EXPECT_TRUE(
      engine.log().Contains("UnloadAssetBundleInternal deferred, needed by the requests of a.assetbundle. "
                            "abName:d.assetbundle refName:b.assetbundle"));

  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  EXPECT_EQ(script.calls, (Names{"a1"}));
  EXPECT_FALSE(engine.log().Contains("OnLoadAsset failed, broken bundle:a.assetbundle"));
  // With the fetch over, the temporary hold has become an ordinary use in the name of a, so
  // releasing a closes both bundles.
  EXPECT_EQ(Refs("d.assetbundle"), (Names{"a.assetbundle"}));
  M().UnloadAssetBundle("a");
  EXPECT_FALSE(Open("a.assetbundle"));
  EXPECT_FALSE(Open("d.assetbundle"));
}

// The same, but a's fetch does not bring a: its file is missing, or the
// manager's routines stop mid-fetch. d's pin ends with the fetch, so d closes,
// and a can be had and released normally afterwards.
struct FetchEnd {
  const char* how;
  // Brings the fetch of a to its end in the way that how names, and checks what the callback saw
  // on the way.
  std::function<void()> end;
};

TEST_F(LoadingTest, ADependencyKeptForAFetchClosesWhenTheFetchFailsOrIsAbandoned) {
  const FetchEnd cases[] = {
      {"failed",
       [this] {
         ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
         EXPECT_EQ(script.calls, (Names{"nil"}));
       }},
      {"abandoned",
       [this] {
         // Deactivating the host object stops the routine in mid-fetch. It is activated again at
         // once so that the same manager can serve the second load of a.
         host->SetActive(false);
         host->SetActive(true);
         EXPECT_TRUE(script.calls.empty());
       }},
  };
  // The contents are kept because the first case deletes the file, and both cases write it back
  // before loading a again.
  std::string a = engine::fs::ReadFile(ContentDir() + "a.assetbundle").value();
  for (const FetchEnd& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case needs a manager with nothing open. The old one is destroyed before the probe is
    // reset, because its callbacks point at the probe: a release arriving after the reset would be
    // counted against the new totals and push live() below zero.
    if (manager) engine::Object::DestroyImmediate(manager->gameObject());
    manager = nullptr;
    script = ScriptProbe();
    engine.log().Clear();
    if (std::string(c.how) == "failed") std::filesystem::remove(ContentDir() + "a.assetbundle");

    ASSERT_NE(M().LoadGameObjectSync("b", "b1"), nullptr);
    M().LoadGameObjectAsync("a", "a1", script.Function());
    M().UnloadAssetBundle("b");
    EXPECT_TRUE(Open("d.assetbundle"));
    // The line names the bundle d is kept for; d itself has no requests.
    EXPECT_TRUE(
        engine.log().Contains("UnloadAssetBundleInternal deferred, needed by the requests of a.assetbundle. "
                              "abName:d.assetbundle refName:b.assetbundle"));
    EXPECT_FALSE(engine.log().ContainsPrefix("UnloadAssetBundleInternal failed, some requests remain"));

    c.end();
    // No further release is asked for here. The end of the fetch alone lets go of d, which has had
    // no uses since b was closed.
    EXPECT_FALSE(Open("d.assetbundle"));
    EXPECT_FALSE(M().HasLoadRequests("a.assetbundle"));
    EXPECT_EQ(script.live(), 0);  // an abandoned request releases its function uncalled

    engine::fs::WriteFile(ContentDir() + "a.assetbundle", a);
    engine.log().Clear();
    M().LoadGameObjectAsync("a", "a1", script.Function("again"));
    // Only the last call is compared, because the list still holds the nil from the failed case,
    // while in the abandoned case it starts out empty.
    ASSERT_TRUE(StepUntil([&] { return !script.calls.empty() && script.calls.back() == "again:a1"; }));
    EXPECT_EQ(Refs("d.assetbundle"), (Names{"a.assetbundle"}));
    M().UnloadAssetBundle("a");
    EXPECT_FALSE(Open("a.assetbundle"));
    EXPECT_FALSE(Open("d.assetbundle"));
    // The shorter prefix covers both the failed and the deferred message. A hold left over from
    // the ended fetch would have produced one of them on this release.
    EXPECT_FALSE(engine.log().ContainsPrefix("UnloadAssetBundleInternal"));
  }
}

TEST_F(LoadingTest, ADependencyStillInUseIsReleasedSilentlyWhileADependentWaits) {
  ASSERT_NE(M().LoadGameObjectSync("b", "b1"), nullptr);
  // d now has two uses, one through b and one of its own. Releasing b leaves the second, so d is
  // not due to close and there is nothing to defer or report.
  ASSERT_NE(M().LoadGameObjectSync("d", "d1"), nullptr);
  M().LoadGameObjectAsync("a", "a1", script.Function());
  engine.log().Clear();
  M().UnloadAssetBundle("b");
  EXPECT_TRUE(engine.log().Texts().empty());
  EXPECT_EQ(Refs("d.assetbundle"), (Names{"d.assetbundle"}));
}

// ---- Primary bundles ----

TEST_F(LoadingTest, PrimaryPreloadIssuesTheFirstRequestAloneThenGroupsOfThreeAfterTenthOfASecondPauses) {
  Names names;
  for (int i = 0; i < 7; ++i) names.push_back("p" + std::to_string(i));
  bool done = false;
  M().InitPrimaryBundles(names, script.Function("done", [&] { done = true; }));
  // Minus one marks a bundle whose request has not been seen yet.
  std::vector<double> issuedAt(7, -1.0);
  auto record = [&] {
    for (int i = 0; i < 7; ++i) {
      std::string n = names[static_cast<size_t>(i)] + ".assetbundle";
      // A bundle counts as issued if it has requests or is already open, since a quick load may be
      // finished by the time of the next look. Only the first sighting is kept.
      if (issuedAt[static_cast<size_t>(i)] < 0 && (M().HasLoadRequests(n) || Open(n)))
        issuedAt[static_cast<size_t>(i)] = engine::Time::time();
    }
  };
  // Looked at before the first frame, to catch p0 being requested within the call itself at time
  // 0.
  record();
  ASSERT_TRUE(StepUntil([&] {
    record();
    return done;
  }));
  EXPECT_EQ(issuedAt[0], 0.0);
  EXPECT_EQ(issuedAt[1], issuedAt[2]);
  EXPECT_EQ(issuedAt[2], issuedAt[3]);
  EXPECT_EQ(issuedAt[4], issuedAt[5]);
  EXPECT_EQ(issuedAt[5], issuedAt[6]);
  // Seven names go out as p0, then p1 to p3, then p4 to p6. A pause ends on a frame boundary, so
  // the gap may exceed 0.1 s: the upper bound adds one and a half frames of 1/30 s, giving 0.15 s.
  // The lower bound gives way only for rounding.
  EXPECT_GE(issuedAt[1] - issuedAt[0], 0.1 - 1e-6);
  EXPECT_LT(issuedAt[1] - issuedAt[0], 0.1 + 1.5 / 30);
  EXPECT_GE(issuedAt[4] - issuedAt[1], 0.1 - 1e-6);
  EXPECT_LT(issuedAt[4] - issuedAt[1], 0.1 + 1.5 / 30);

  // The callback gets no argument at all, which the probe writes as "()" and not as "nil".
  EXPECT_EQ(script.calls, (Names{"done:()"}));
  EXPECT_EQ(script.live(), 0);
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(M().IsPrimary(n + ".assetbundle"));
    EXPECT_EQ(Refs(n + ".assetbundle"), (Names{n + ".assetbundle"}));
  }
  auto* variants = M().LoadAssetSyncFromBundle<engine::ShaderVariantCollection>("p0", "Variants");
  ASSERT_NE(variants, nullptr);
  // The test never warms the collection itself and only looks it up in the open bundle.
  EXPECT_TRUE(variants->isWarmedUp());
  // Pinned: releasing their one use closes nothing.
  for (const std::string& n : names) M().UnloadAssetBundle(n);
  for (const std::string& n : names) EXPECT_TRUE(Open(n + ".assetbundle"));
}

TEST_F(LoadingTest, APrimaryRequestRefusedBecauseItsBundleIsLoadedCountsAsDone) {
  // This leaves p1 fully loaded, so the preload's own request for it will be refused. If the
  // refusal were not counted, the preload would wait for p1 without end.
  ASSERT_NE(M().LoadAssetSync<TextAsset>("p1", "x"), nullptr);
  bool done = false;
  M().InitPrimaryBundles({"p0", "p1", "p2"}, script.Function("", [&] { done = true; }));
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_TRUE(engine.log().Contains("LoadAssetAsync 资源加载错误，完成加载的资源不能再增加引用:p1.assetbundle"));
  EXPECT_TRUE(M().IsPrimary("p1.assetbundle"));
  // The one use comes from the load at the start; the refused request added none, yet p1 is pinned
  // all the same.
  EXPECT_EQ(Refs("p1.assetbundle"), (Names{"p1.assetbundle"}));
}

TEST_F(LoadingTest, APrimaryBundleThatCannotBeFetchedStillEndsThePreload) {
  // p0 is requested alone and first, so its failure must not keep the request for p1 from going
  // out.
  std::filesystem::remove(ContentDir() + "p0.assetbundle");
  bool done = false;
  M().InitPrimaryBundles({"p0", "p1"}, script.Function("", [&] { done = true; }));
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_TRUE(engine.log().Contains("OnLoadAsset failed, broken bundle:p0.assetbundle"));
  EXPECT_TRUE(M().IsPrimary("p1.assetbundle"));
}

TEST_F(LoadingTest, AnEmptyPrimaryListCallsBackAtOnceAndPinsNothing) {
  M().InitPrimaryBundles({}, script.Function());
  // No frame has been run, so the callback came from within the call.
  EXPECT_EQ(script.calls, (Names{"()"}));
  EXPECT_EQ(script.live(), 0);
  EXPECT_TRUE(engine.log().Contains("InitPrimaryBundles: no primary bundles given"));
  EXPECT_EQ(M().LoadedBundleCount(), 1u);
}

// ---- Single assets ----

TEST_F(LoadingTest, UnloadAssetFreesOneAssetThatTheNextLoadBuildsAgain) {
  // The reference turns false once its object is destroyed, which the check after the unload
  // relies on.
  engine::Ref<Prefab> hero(M().LoadGameObjectSync("ui", "Hero"));
  ASSERT_TRUE(hero);
  // Noted now, because the object cannot be asked after it has been unloaded.
  int id = hero->GetInstanceID();
  M().UnloadAsset(hero.get());
  EXPECT_FALSE(hero);
  // The bundle itself is still open, so the FromBundle form is enough. The new instance id shows
  // that the asset was built afresh and not handed out again.
  Prefab* again = M().LoadGameObjectSyncFromBundle("ui", "Hero");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->GetInstanceID(), id);

  M().UnloadAsset(nullptr);
  EXPECT_TRUE(engine.log().Contains("unload failed, obj is null"));
}

}  // namespace

namespace {

// Encodes an image of default-valued pixels, as the byte string that a bundle item holds. Only the
// size varies; the tests do not look at the colours.
std::string Png(int w, int h) {
  std::vector<uint8_t> bytes = engine::PngCodec::Encode(w, h, std::vector<engine::Color32>(static_cast<size_t>(w * h)));
  return std::string(bytes.begin(), bytes.end());
}

// sharemats depends on art for its sprite and textured material.
class RenderKindsTest : public ResourceTest {
 protected:
  // The sprite icon takes its texture from atlas in the other bundle, which is why art is listed
  // as a dependency. Two items share the name Stencil but differ in kind, so a lookup by name
  // alone would be ambiguous.
  void SetUp() override {
    Build({{"art.assetbundle", {}, {{"atlas", "Texture2D", Png(4, 4)}}},
           {"sharemats.assetbundle",
            {"art.assetbundle"},
            {{"Gray", "Material", R"({"shader": "UI/Default", "keywords": ["GRAY"]})"},
             {"Stencil", "Material", R"({"shader": "Hidden/Stencil"})"},
             {"Stencil", "Shader", R"({"shader": "Hidden/Stencil"})"},
             {"icon", "Sprite", R"({"texture": {"asset": "atlas", "bundle": "art.assetbundle"}})"},
             {"skin", "Texture2D", Png(2, 2)}}}});
  }
};

TEST_F(RenderKindsTest, EverySynchronousKindLoadsThroughItsMembers) {
  ResourceManager& m = Manager();
  engine::Material* gray = m.LoadMaterialSync("sharemats", "Gray");
  ASSERT_NE(gray, nullptr);
  EXPECT_TRUE(gray->IsKeywordEnabled("GRAY"));
  EXPECT_EQ(m.LoadMaterialSyncFromBundle("sharemats", "Stencil")->shader()->name(), "Hidden/Stencil");
  // Two assets named Stencil: each member finds the one of its kind.
  EXPECT_EQ(m.LoadShaderSyncFromBundle("sharemats", "Stencil")->TypeName(), "Shader");
  // Gray exists but is a material, so the list of shaders has a null in its place.
  EXPECT_EQ(m.LoadShadersSync("sharemats", {"Stencil", "Gray"})->at(1), nullptr);
  engine::Sprite* icon = m.LoadSpriteSyncFromBundle("sharemats", "icon");
  ASSERT_NE(icon, nullptr);
  // The sprite must refer to the very texture object that art hands out. This load also records a
  // use of art under its own name, seen in the list further down.
  EXPECT_EQ(icon->texture(), m.LoadTextureSync("art", "atlas"));
  auto textures = m.LoadTexturesSyncFromBundle("sharemats", {"skin", "icon"});
  ASSERT_TRUE(textures);
  EXPECT_NE(textures->at(0), nullptr);
  EXPECT_EQ(textures->at(1), nullptr);
  EXPECT_EQ(m.LoadMaterialsSyncFromBundle("sharemats", {"Gray", "Stencil"})->size(), 2u);
  EXPECT_EQ(m.LoadSpritesSync("sharemats", {"icon"})->at(0), icon);
  // Three of the loads were not FromBundle forms: Gray, the list of shaders and the list of
  // sprites.
  EXPECT_EQ(Refs("sharemats.assetbundle"),
            (Names{"sharemats.assetbundle", "sharemats.assetbundle", "sharemats.assetbundle"}));
  // A use of sharemats is passed on to its dependency, in call order: twice before the texture was
  // loaded from art directly, and once after it.
  EXPECT_EQ(Refs("art.assetbundle"),
            (Names{"sharemats.assetbundle", "sharemats.assetbundle", "art.assetbundle", "sharemats.assetbundle"}));
  EXPECT_THROW(m.LoadTextureSync("art", ""), std::invalid_argument);
}

TEST_F(RenderKindsTest, SpritesAndTexturesLoadAsynchronously) {
  ResourceManager& m = Manager();
  m.LoadSpriteAsync("sharemats", "icon", script.Function("sprite"));
  m.LoadSpritesAsync("sharemats", {"icon", "skin"}, script.Function("sprites"));
  m.LoadTextureAsync("art", "atlas", script.Function("texture"));
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 3; }));
  // The two bundles have separate queues, and the order in which they finish relative to each
  // other is not promised, so the results are sorted before comparing.
  std::sort(script.calls.begin(), script.calls.end());
  EXPECT_EQ(script.calls, (Names{"sprite:icon", "sprites:[icon,]", "texture:atlas"}));
  script.calls.clear();
  // FromBundle requests are accepted here because the first half has left both bundles fully
  // loaded. Only the number of calls and the release of the functions are checked, not the order.
  m.LoadTexturesAsyncFromBundle("sharemats", {"skin"}, script.Function());
  m.LoadTextureAsyncFromBundle("art", "atlas", script.Function());
  m.LoadSpriteAsyncFromBundle("sharemats", "icon", script.Function());
  m.LoadSpritesAsyncFromBundle("sharemats", {"icon"}, script.Function());
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 4; }));
  EXPECT_EQ(script.live(), 0);
}

}  // namespace
