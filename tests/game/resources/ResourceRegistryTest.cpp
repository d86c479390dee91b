// The bundle registry: where bundles are read from, use lists, releases,
// dependencies, fetches, broken files and teardown.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "tests/game/resources/ResourceFixture.h"

#include <filesystem>

using namespace resource_tests;
using engine::TextAsset;

namespace {

// a and b both depend on d; c stands alone.
class RegistryTest : public ResourceTest {
 protected:
  // Each bundle holds one text asset named after its letter plus "1". Tests that need a damaged
  // file or a retarget list at startup arrange it before their first Manager() call, because the
  // bundles are written here but no manager is asked for.
  void SetUp() override {
    Build({{"a.assetbundle", {"d.assetbundle"}, {Text("a1")}},
           {"b.assetbundle", {"d.assetbundle"}, {Text("b1")}},
           {"c.assetbundle", {}, {Text("c1")}},
           {"d.assetbundle", {}, {Text("d1")}}});
  }
  // Loads the bundle's own text asset synchronously, which records one use per successful call.
  // The asset name comes from the first letter, so "a.assetbundle" gives "a1"; a bundle whose
  // asset breaks that pattern can't be loaded through this helper.
  TextAsset* Use(const std::string& bundle) {
    return Manager().LoadAssetSync<TextAsset>(bundle, bundle.substr(0, 1) + "1");
  }
  // Runs the primary preload of names to its end.
  void Pin(const Names& names) {
    bool done = false;
    Manager().InitPrimaryBundles(names, script.Function("", [&] { done = true; }));
    // A failed ASSERT returns from this helper only. The test that called Pin is marked as failed
    // but carries on, so it can't take the preload for granted.
    ASSERT_TRUE(StepUntil([&] { return done; }));
  }
};

// An entry with an empty use list is a valid state: the manifest bundle is open because the
// manager opened it, not because anything uses it.
TEST_F(RegistryTest, InitializeOpensTheManifestBundleWithoutReferences) {
  ResourceManager& m = Manager();
  ASSERT_NE(m.Manifest(), nullptr);
  // Four are the bundles from SetUp; the manifest's own bundle "iOS" is not among them.
  EXPECT_EQ(m.Manifest()->GetAllAssetBundles().size(), 4u);
  ASSERT_TRUE(Open("iOS"));
  EXPECT_TRUE(Refs("iOS").empty());
  EXPECT_NE(m.GetLoadedAssetBundle("iOS"), nullptr);
}

// Membership in the stored dictionary decides the directory, not the flag stored with it:
// "x/y.assetbundle" is saved with false and is still expected in the data directory. The manifest
// bundle "iOS" is not listed and stays in the package.
TEST_F(RegistryTest, PathsComeFromTheDataDirectoryOnlyForRetargetedBundles) {
  std::map<std::string, bool> downloads{{"a.assetbundle", true}, {"x/y.assetbundle", false}};
  // The list has to be stored before Manager() runs below, since the manager takes it in when it
  // initializes.
  AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey, downloads);
  AppDataUtil::SaveData(AppConst::RetargetFile, true);
  ResourceManager& m = Manager();
  struct Case {
    std::string name;
    bool retargeted;
  } cases[] = {{"a.assetbundle", true}, {"x/y.assetbundle", true}, {"b.assetbundle", false}, {"iOS", false}};
  // Path and URI are checked together because both must pick the same root for a name. The name is
  // appended unchanged, including the folder part of "x/y.assetbundle".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.LoadsFromDataDirectory(c.name), c.retargeted);
    EXPECT_EQ(m.GetAssetPath(c.name), (c.retargeted ? AppConst::AppDataPath() : AppConst::AppContentPath()) + c.name);
    EXPECT_EQ(m.GetAssetUri(c.name), (c.retargeted ? AppConst::AppDataUrl() : AppConst::AppContentUrl()) + c.name);
  }
}

TEST_F(RegistryTest, AnEmptyRetargetListReadsEveryBundleFromThePackage) {
  ResourceManager& m = Manager();
  EXPECT_EQ(m.GetAssetPath("a.assetbundle"), AppConst::AppContentPath() + "a.assetbundle");
  // A real load follows the path check, so the bundle must also be found at that place.
  EXPECT_NE(Use("a.assetbundle"), nullptr);
}

TEST_F(RegistryTest, ARetargetedBundleIsOpenedFromTheDataDirectory) {
  // The text "downloaded" marks this copy of a1, so the text read back at the end tells which file
  // was opened. The rebuilt a has no dependency, which leaves a single file to locate.
  Build({{"a.assetbundle", {}, {{"a1", "TextAsset", "downloaded"}}}}, {"a.assetbundle"});
  AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey,
                      std::map<std::string, bool>{{"a.assetbundle", true}});
  TextAsset* a1 = Use("a.assetbundle");
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1->text(), "downloaded");
}

// Each step uses or releases one bundle; then the lists of a, b and d are
// compared ("<closed>" for a bundle without entry).
struct Step {
  char op;  // 'u' use, 'r' release
  std::string bundle;
  std::vector<std::string> a, b, d;
};
// A one-element list rather than an empty one, because an empty list already means something else:
// the bundle is open and has no recorded use.
const std::vector<std::string> kClosed{"<closed>"};

// Using a appends "a.assetbundle" to a's own list and to d's. Releasing it removes one occurrence
// from each, the earliest: in step 4 d goes from d, a, b, a to d, b, a. Releasing d in step 5
// takes away only d's own name, so d stays open for a and b and closes in step 7 with b.
TEST_F(RegistryTest, UseListsRecordEveryDirectAndDependencyUseInOrder) {
  const std::vector<Step> steps = {
      {'u', "d", kClosed, kClosed, {"d.assetbundle"}},
      {'u', "a", {"a.assetbundle"}, kClosed, {"d.assetbundle", "a.assetbundle"}},
      {'u', "b", {"a.assetbundle"}, {"b.assetbundle"}, {"d.assetbundle", "a.assetbundle", "b.assetbundle"}},
      {'u',
       "a",
       {"a.assetbundle", "a.assetbundle"},
       {"b.assetbundle"},
       {"d.assetbundle", "a.assetbundle", "b.assetbundle", "a.assetbundle"}},
      {'r', "a", {"a.assetbundle"}, {"b.assetbundle"}, {"d.assetbundle", "b.assetbundle", "a.assetbundle"}},
      {'r', "d", {"a.assetbundle"}, {"b.assetbundle"}, {"b.assetbundle", "a.assetbundle"}},
      {'r', "a", kClosed, {"b.assetbundle"}, {"b.assetbundle"}},
      {'r', "b", kClosed, kClosed, kClosed},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    // The trace names the failing step, since every step runs through the same three comparisons.
    SCOPED_TRACE("step " + std::to_string(i) + " " + s.op + " " + s.bundle);
    // Uses pass the full file name and releases the bare letter, so both spellings must lead to
    // the same entry.
    if (s.op == 'u')
      ASSERT_NE(Use(s.bundle + ".assetbundle"), nullptr);
    else
      Manager().UnloadAssetBundle(s.bundle);
    // All three lists are compared after each step, including those the step should leave alone,
    // so a release that touches a neighbour's list is noticed at once.
    EXPECT_EQ(Refs("a.assetbundle"), s.a);
    EXPECT_EQ(Refs("b.assetbundle"), s.b);
    EXPECT_EQ(Refs("d.assetbundle"), s.d);
  }
}

TEST_F(RegistryTest, ABundleUsedDirectlyAndAsADependencyClosesWithItsLastUseAndDropsItsList) {
  Build({{"a.assetbundle", {"b.assetbundle"}, {Text("a1")}}, {"b.assetbundle", {}, {Text("b1")}}});
  ResourceManager& m = Manager();
  // The direct use comes first, and this order matters: it makes b record its own dependency list,
  // empty as it is. A bundle opened only as a dependency has no such record, as a later test
  // shows.
  ASSERT_NE(Use("b.assetbundle"), nullptr);
  ASSERT_NE(Use("a.assetbundle"), nullptr);
  EXPECT_EQ(Refs("b.assetbundle"), (Names{"b.assetbundle", "a.assetbundle"}));
  m.UnloadAssetBundle("a.assetbundle");
  EXPECT_EQ(Refs("b.assetbundle"), (Names{"b.assetbundle"}));
  // Losing the use by a must not drop the record, because b is still open through its own use.
  EXPECT_TRUE(m.HasCachedDependencies("b.assetbundle"));
  m.UnloadAssetBundle("b.assetbundle");
  EXPECT_FALSE(Open("b.assetbundle"));
  EXPECT_FALSE(m.HasCachedDependencies("b.assetbundle"));
  // The engine's table of open bundles is asked as well, since removing the registry entry alone
  // would leave the file open.
  EXPECT_EQ(engine::AssetBundle::Find("b.assetbundle"), nullptr);
}

TEST_F(RegistryTest, ReleasingByNameWithOrWithoutTheExtensionActsOnTheSameBundle) {
  // The first round closes c, so the second one starts from a closed bundle and opens it again.
  for (const std::string name : {"c", "c.assetbundle"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Use("c.assetbundle"), nullptr);
    Manager().UnloadAssetBundle(name);
    EXPECT_FALSE(Open("c.assetbundle"));
  }
}

TEST_F(RegistryTest, ReleasingWithForceDestroysTheLoadedObjectsAndWithoutKeepsThem) {
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    // The Ref turns false once the object is destroyed, so it can be tested after the release,
    // when a plain pointer might dangle.
    engine::Ref<TextAsset> c1(Use("c.assetbundle"));
    ASSERT_TRUE(c1);
    Manager().UnloadAssetBundle("c", force);
    EXPECT_FALSE(Open("c.assetbundle"));
    // The bundle closes in both rounds; only the fate of c1 differs. With force false the text
    // asset outlives its bundle, with force true it goes with it.
    EXPECT_EQ(static_cast<bool>(c1), !force);
  }
}

// Opening d on behalf of a creates d's entry but no dependency record for d. A later direct use
// therefore adds d's own name, logs that the record is absent and still returns the entry.
TEST_F(RegistryTest, ABundleOpenedOnlyAsADependencyRecordsOnlyItsOwnNameWhenUsed) {
  ResourceManager& m = Manager();
  ASSERT_NE(Use("a.assetbundle"), nullptr);
  EXPECT_FALSE(m.HasCachedDependencies("d.assetbundle"));
  // Cleared so that the line expected below can only come from the direct load.
  engine.log().Clear();
  ResourceManager::AssetBundleInfo* d = m.LoadAssetBundleDirect("d.assetbundle", true);
  ASSERT_NE(d, nullptr);
  // The order is that of the uses: a brought d in first, then d was used directly.
  EXPECT_EQ(d->References(), (Names{"a.assetbundle", "d.assetbundle"}));
  EXPECT_TRUE(
      engine.log().Contains("IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependencies:d.assetbundle"));
}

// The entry and the dependency record are looked up separately, so a name unknown to both produces
// two lines and not just the first.
TEST_F(RegistryTest, IncreasingTheUseOfAnUnknownBundleLogsBothMissingParts) {
  Manager().IncreaseLoadedAssetBundleRef("nothing.assetbundle");
  EXPECT_TRUE(engine.log().Contains("IncreaseAssetBundleRef Exception, not found AssetBundleInfo:nothing.assetbundle"));
  EXPECT_TRUE(engine.log().Contains(
      "IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependencies:nothing.assetbundle"));
}

TEST_F(RegistryTest, ReleasingABundleThatIsNotOpenIsRefusedAndChangesNothing) {
  Manager().UnloadAssetBundle("c");
  EXPECT_TRUE(engine.log().Contains("UnloadAssetBundleDirect failed, invalid asset bundle:c.assetbundle"));
  // The one remaining bundle is the manifest bundle, opened at initialization.
  EXPECT_EQ(Manager().LoadedBundleCount(), 1u);
}

// The preload counts as a use of d by d itself, hence two names once a is loaded. Releasing a and
// then d empties the list, which would close an ordinary bundle, but a primary one keeps its
// entry.
TEST_F(RegistryTest, ReleasingADependencyThatIsPrimaryRemovesTheUseAndKeepsItOpen) {
  Pin({"d"});
  ASSERT_TRUE(Manager().IsPrimary("d.assetbundle"));
  ASSERT_NE(Use("a.assetbundle"), nullptr);
  EXPECT_EQ(Refs("d.assetbundle"), (Names{"d.assetbundle", "a.assetbundle"}));
  Manager().UnloadAssetBundle("a");
  EXPECT_FALSE(Open("a.assetbundle"));
  EXPECT_EQ(Refs("d.assetbundle"), (Names{"d.assetbundle"}));
  Manager().UnloadAssetBundle("d");
  EXPECT_TRUE(Open("d.assetbundle"));
  EXPECT_TRUE(Refs("d.assetbundle").empty());
}

// Primary status protects a but not d, which was opened only for it. Releasing a therefore leaves
// a open with d closed, and GetLoadedAssetBundle answers null because it also demands that the
// dependencies are open.
TEST_F(RegistryTest, ReleasingAPrimaryBundleClosesItsUnusedDependenciesAndItIsNoLongerFullyLoaded) {
  Pin({"a"});
  ResourceManager& m = Manager();
  ASSERT_NE(m.GetLoadedAssetBundle("a.assetbundle"), nullptr);
  m.UnloadAssetBundle("a");
  EXPECT_TRUE(Open("a.assetbundle"));
  EXPECT_FALSE(Open("d.assetbundle"));
  EXPECT_EQ(m.GetLoadedAssetBundle("a.assetbundle"), nullptr);
  // The second release is refused with the same line as for a bundle that was never opened,
  // although a still has an entry: a release requires the bundle to be fully loaded.
  m.UnloadAssetBundle("a");
  EXPECT_TRUE(engine.log().Contains("UnloadAssetBundleDirect failed, invalid asset bundle:a.assetbundle"));
}

TEST_F(RegistryTest, ABundleWhoseDependencyHasNoEntryIsNotFullyLoadedAndCannotBeReleased) {
  // d's file is missing, so fetching a's dependency fails and only a registers.
  std::filesystem::remove(ContentDir() + "d.assetbundle");
  ResourceManager& m = Manager();
  m.LoadGameObjectAsync("a", "a1", script.Function());
  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  EXPECT_EQ(script.calls, (Names{"nil"}));
  // Only the start is compared, as the text after the line break is the details of the failure.
  EXPECT_TRUE(engine.log().ContainsPrefix("OnLoadAssetBundleFromCache Exception: url:" + AppConst::AppContentUrl() +
                                          "d.assetbundle\n"));
  EXPECT_TRUE(engine.log().Contains("OnLoadAsset failed, broken bundle:a.assetbundle"));
  // The failed request's use is recorded as far as the entries exist.
  EXPECT_EQ(Refs("a.assetbundle"), (Names{"a.assetbundle"}));
  // This line says "dependency" and names the bundle being used; the "dependencies" line in other
  // tests reports a missing record instead.
  EXPECT_TRUE(
      engine.log().Contains("IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependency:a.assetbundle"));
  EXPECT_FALSE(Open("d.assetbundle"));

  m.UnloadAssetBundle("a");
  EXPECT_TRUE(engine.log().Contains("UnloadAssetBundleDirect failed, invalid asset bundle:a.assetbundle"));
  // A refused release must not take the use away either, so the list is the same as before.
  EXPECT_EQ(Refs("a.assetbundle"), (Names{"a.assetbundle"}));
}

TEST_F(RegistryTest, TwoFetchesSharingADependencyInOneFrameFetchItOnceAndTheSecondWaits) {
  ResourceManager& m = Manager();
  m.LoadGameObjectAsync("a", "a1", script.Function("a"));
  m.LoadGameObjectAsync("b", "b1", script.Function("b"));
  // No frame has been stepped yet, so the fetch of d begins inside the first LoadGameObjectAsync
  // call.
  EXPECT_TRUE(m.IsProgressing("d.assetbundle"));
  EXPECT_FALSE(m.IsProgressing("b.assetbundle"));  // b's routine waits for d first
  ASSERT_TRUE(StepUntil([&] { return script.calls.size() == 2; }));
  EXPECT_EQ(script.calls, (Names{"a:nil", "b:nil"}));  // text assets are not templates
  EXPECT_FALSE(engine.log().ContainsPrefix("OnLoadAssetBundleFromCache Exception"));
  // One fetch still yields two uses, one for each bundle that needs d. Its own name is absent
  // because nothing used d directly.
  EXPECT_EQ(Refs("d.assetbundle"), (Names{"a.assetbundle", "b.assetbundle"}));
  EXPECT_NE(m.GetLoadedAssetBundle("a.assetbundle"), nullptr);
  EXPECT_NE(m.GetLoadedAssetBundle("b.assetbundle"), nullptr);
}

TEST_F(RegistryTest, AFetchAbandonedWithItsHostDoesNotBlockLaterFetchesOfTheBundle) {
  ResourceManager& m = Manager();
  m.LoadGameObjectAsync("a", "a1", script.Function("first"));
  EXPECT_TRUE(m.IsProgressing("d.assetbundle"));
  host->SetActive(false);  // stops the manager's routines mid-fetch
  // The mark has to go together with the routine. If it stayed, b's request below would wait for a
  // fetch of d that nobody is running.
  EXPECT_FALSE(m.IsProgressing("d.assetbundle"));
  host->SetActive(true);
  m.LoadGameObjectAsync("b", "b1", script.Function("second"));
  ASSERT_TRUE(StepUntil([&] { return !script.calls.empty(); }));
  // Switching the host on again doesn't revive the first request; its function is never called in
  // this test.
  EXPECT_EQ(script.calls, (Names{"second:nil"}));
  EXPECT_NE(m.GetLoadedAssetBundle("b.assetbundle"), nullptr);
}

struct BrokenFile {
  const char* what;
  // Receives the intact bytes and returns those to be written in their place.
  std::function<std::string(std::string)> damage;
};

TEST_F(RegistryTest, ABrokenBundleFileRegistersWithoutBundleOnTheSyncPathAndFailsTheAsyncPath) {
  const BrokenFile cases[] = {
      {"garbage", [](std::string) { return std::string("not a bundle at all"); }},
      {"truncated table", [](std::string b) { return b.substr(0, 30); }},
      {"truncated payload", [](std::string b) { return b.substr(0, b.size() - 3); }},
      {"bad magic", [](std::string b) { return b.replace(0, 4, "XXXX"); }},
      {"empty", [](std::string) { return std::string(); }},
  };
  // Read once before any damage, so each case starts from the intact bytes and not from the
  // previous case's file.
  std::string good = engine::fs::ReadFile(ContentDir() + "c.assetbundle").value();
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.what);
    engine::fs::WriteFile(ContentDir() + "c.assetbundle", c.damage(good));
    // Destroying the manager and clearing both fixture pointers makes the next Manager() call
    // build a new one, which has no entry for c and must read the damaged file. In the first round
    // there is no manager yet, hence the check.
    host = nullptr;
    if (manager) engine::Object::DestroyImmediate(manager->gameObject());
    manager = nullptr;
    engine.log().Clear();

    TextAsset* c1 = Use("c.assetbundle");
    // The entry exists even when the file could not be opened; only its Bundle() is null. Callers
    // have to check both.
    ResourceManager::AssetBundleInfo* entry = Manager().FindEntry("c.assetbundle");
    ASSERT_NE(entry, nullptr);
    if (entry->Bundle()) {
      // Only the payload is damaged: the asset read fails, the bundle is fine.
      EXPECT_EQ(c1, nullptr);
    } else {
      EXPECT_EQ(c1, nullptr);
      EXPECT_TRUE(engine.log().Contains("LoadAsset Exception, invalid bundle. -> c1"));
      // Releasing an entry without bundle closes nothing in the engine but
      // removes the entry.
      Manager().UnloadAssetBundle("c");
      EXPECT_FALSE(Open("c.assetbundle"));

      // With the entry gone the asynchronous path starts afresh and meets the same broken file.
      Manager().LoadGameObjectAsync("c", "c1", script.Function("async"));
      // Waiting for script.calls to fill would not do here, as it still holds the calls of earlier
      // cases. For the same reason only the last call is compared.
      ASSERT_TRUE(StepUntil([&] { return !Manager().HasLoadRequests("c.assetbundle"); }));
      EXPECT_EQ(script.calls.back(), "async:nil");
      EXPECT_TRUE(engine.log().Contains("OnLoadAsset failed, broken bundle:c.assetbundle"));
    }
  }
}

TEST_F(RegistryTest, LoadsWithoutAManifestAreRefusedWithALine) {
  // Passing false leaves the manager without a manifest, and both load paths need one to look up
  // dependencies.
  ResourceManager& m = Manager(false);
  EXPECT_EQ(m.LoadAssetSync<TextAsset>("c", "c1"), nullptr);
  EXPECT_TRUE(engine.log().Contains("LoadAssetBundleDirect failed, no manifest:c.assetbundle"));
  EXPECT_TRUE(engine.log().Contains("LoadAssetDirect failed, abName:c.assetbundle"));
  m.LoadGameObjectAsync("c", "c1", script.Function());
  EXPECT_TRUE(engine.log().Contains("LoadAssetAsync failed, no manifest:c.assetbundle"));
  // The refused request gives its script function back at once, without calling it.
  EXPECT_EQ(script.released, 1);
  // A few frames pass so that a late callback would show up.
  engine.Step(5);
  EXPECT_TRUE(script.calls.empty());
  EXPECT_FALSE(m.HasLoadRequests("c.assetbundle"));
  // With the manifest a would report d; without it the answer is an empty list, not an error.
  EXPECT_TRUE(m.GetAllDependencies("a.assetbundle").empty());
}

TEST_F(RegistryTest, AMissingManifestBundleLeavesTheManagerWithoutManifestAndRefusingLoads) {
  std::filesystem::remove(ContentDir() + "iOS");
  ResourceManager& m = Manager();
  EXPECT_EQ(m.Manifest(), nullptr);
  // A missing file ends in the same line as a broken one: the manifest asset is requested from an
  // entry that has no bundle.
  EXPECT_TRUE(engine.log().Contains("LoadAsset Exception, invalid bundle. -> AssetBundleManifest"));
  EXPECT_EQ(m.LoadAssetSync<TextAsset>("c", "c1"), nullptr);
  EXPECT_TRUE(engine.log().Contains("LoadAssetBundleDirect failed, no manifest:c.assetbundle"));
}

TEST_F(RegistryTest, ASecondInitializeRereadsTheRetargetListAndKeepsTheManifest) {
  ResourceManager& m = Manager();
  engine::AssetBundleManifest* first = m.Manifest();
  ASSERT_NE(first, nullptr);
  AppDataUtil::SetDic(AppConst::RetargetFile, AppConst::RetargetKey,
                      std::map<std::string, bool>{{"c.assetbundle", true}});
  // Cleared so that the check for errors covers only the second Initialize.
  engine.log().Clear();
  m.Initialize();
  // The same pointer is expected, so manifest pointers taken earlier stay valid across the call.
  EXPECT_EQ(m.Manifest(), first);
  EXPECT_TRUE(m.LoadsFromDataDirectory("c.assetbundle"));
  EXPECT_TRUE(engine.log().Texts(engine::LogLevel::Error).empty());
}

TEST_F(RegistryTest, InitializeCanBeRetriedOnceTheManifestFileIsThere) {
  // The bytes must be saved before the file is removed, since they are written back later to make
  // the retry succeed.
  std::string manifestBytes = engine::fs::ReadFile(ContentDir() + "iOS").value();
  std::filesystem::remove(ContentDir() + "iOS");
  ResourceManager& m = Manager();
  ASSERT_EQ(m.Manifest(), nullptr);
  engine::fs::WriteFile(ContentDir() + "iOS", manifestBytes);
  m.Initialize();
  EXPECT_NE(m.Manifest(), nullptr);
  // Loading c shows that the retried manager also serves requests, beyond merely holding a
  // manifest.
  EXPECT_NE(Use("c.assetbundle"), nullptr);
}

TEST_F(RegistryTest, TeardownClosesEveryBundleAndDropsWaitingRequestsUncalled) {
  ResourceManager& m = Manager();
  ASSERT_NE(Use("a.assetbundle"), nullptr);
  // One request of each kind, for a single object and for a list, so that two records wait on c at
  // teardown.
  m.LoadGameObjectAsync("c", "c1", script.Function());
  m.LoadGameObjectsAsync("c", {"c1"}, script.Function());
  ASSERT_TRUE(m.HasLoadRequests("c.assetbundle"));
  // Taken while both records are in use, so their return shows as exactly two more.
  size_t pooledBefore = LuaFramework::Pool<LuaFramework::LoadAssetRequest>::Size();
  engine::Object::DestroyImmediate(host);
  manager = nullptr;
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 0u);
  EXPECT_TRUE(script.calls.empty());
  // The functions are released although they were never called.
  EXPECT_EQ(script.live(), 0);
  // Both waiting records went back to the pool.
  EXPECT_EQ(LuaFramework::Pool<LuaFramework::LoadAssetRequest>::Size(), pooledBefore + 2);
  engine.Step(5);
  EXPECT_TRUE(script.calls.empty());
}

}  // namespace
