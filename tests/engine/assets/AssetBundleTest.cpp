/*
 * Writes small bundles into a test engine's directory, opens them through AssetBundle and checks
 * what loading, unloading and reference resolution leave behind. The fixture brings up an engine
 * and registers Label, the component whose asset fields the prefab tests follow, and its Open
 * helper writes and loads a bundle in one step. Object lifetimes are watched through Ref handles,
 * which turn false once their target is destroyed, where a raw pointer would dangle. Several
 * failure tests check both the null result and the reason in the engine's log. Async loads are
 * delivered by engine.Step(), so a test must step frames before it reads a result.
 */
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/ShaderVariantCollection.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/PackageArchive.h"
#include "engine/core/Time.h"
#include "engine/media/AudioClip.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using asset_fixtures::Item;
using asset_fixtures::WriteBundle;
using testing_support::TestEngine;

namespace {

// A component whose fields point at assets, as scene files set them.
class Label : public Behaviour {
  ENGINE_TYPE(Label)
 public:
  Ref<TextAsset> text;
  // Ref<Object> can hold an asset of whatever kind the reference names: a TextAsset in kPanel, a
  // Prefab in the self-reference test. The text field above admits TextAsset alone.
  Ref<Object> icon;
};

// A kind the system would register itself, with a base class of its own.
class MapData : public Object {
 public:
  using Object::Object;
  std::string_view TypeName() const override { return "MapData"; }
};
// Built by the loader that the later-registration test adds to AssetKinds. Loads ask for it
// through its base MapData, which is never registered as a kind itself.
class TileMapData final : public MapData {
  ENGINE_TYPE(TileMapData)
 public:
  TileMapData(std::string name, std::string rows) : MapData(std::move(name)), rows(std::move(rows)) {}
  std::string rows;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own engine and bundle
// names such as a.assetbundle can be used again from test to test.
class AssetBundleTest : public ::testing::Test {
 public:
  AssetBundleTest() {
    // The engine member is constructed before this body runs, so registration happens with an
    // engine up. The field names must match the JSON keys in the prefab payloads, "text" and
    // "icon", or the references would have no field to land in.
    ComponentRegistry::Instance().Register<Label>().Field("text", &Label::text).Field("icon", &Label::icon);
  }
  std::string Path(const std::string& name) { return engine.dir() / ("bundles/" + name); }
  // Uses one name both for the file and for the name stored inside the bundle; tests that need the
  // two to differ call WriteBundle themselves. The result is null when the bundle does not open.
  // The caller does not delete it: it goes away with Unload or with the engine.
  AssetBundle* Open(const std::string& name, const std::vector<Item>& items) {
    return AssetBundle::LoadFromFile(WriteBundle(Path(name), name, items));
  }
  TestEngine engine;
};

// The text reference names its bundle and kind, so it crosses into common.assetbundle. The icon
// reference gives just an asset name, which is looked up in the bundle that holds the prefab,
// whatever the kind.
const std::string kPanel = R"({"name": "Panel", "components": [
    {"type": "Label", "text": {"asset": "greeting", "bundle": "common.assetbundle", "kind": "TextAsset"},
     "icon": {"asset": "local"}}]})";

TEST_F(AssetBundleTest, LoadingByNameGivesTheSameObjectEachTimeAndTypedLoadsPickTheKind) {
  // Two entries share the name "x" and differ in kind. An entry is identified by name and kind
  // together, so this is a legal bundle with three assets but two distinct names.
  AssetBundle* bundle =
      Open("a.assetbundle",
           {{"x", "Prefab", R"({"name": "X"})"}, {"x", "TextAsset", "text x"}, {"y", "TextAsset", "text y"}});
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name(), "a.assetbundle");
  EXPECT_EQ(AssetBundle::Find("a.assetbundle"), bundle);
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"x", "y"}));

  // Without a type the first entry of that name wins, here the Prefab. The typed load of "x"
  // further down skips it and finds the TextAsset.
  Object* any = bundle->LoadAsset("x");
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->TypeName(), "Prefab");
  EXPECT_EQ(bundle->LoadAsset<Prefab>("x"), any);
  TextAsset* text = bundle->LoadAsset<TextAsset>("x");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "text x");
  EXPECT_EQ(text->name(), "x");
  EXPECT_EQ(bundle->LoadAsset<Object>("y"), bundle->LoadAsset("y"));
  // "y" exists, but as a TextAsset; a typed load that finds the name under another kind gives
  // null, just as an absent name does.
  EXPECT_EQ(bundle->LoadAsset<AudioClip>("y"), nullptr);
  EXPECT_EQ(bundle->LoadAsset("absent"), nullptr);
  EXPECT_EQ(bundle->LoadAsset("x", "TextAsset"), text);

  EXPECT_EQ(bundle->LoadAllAssets<TextAsset>().size(), 2u);
  EXPECT_EQ(bundle->LoadAllAssets().size(), 3u);
  // Still three after all the loads above: repeated loads hand back the existing object instead of
  // building another.
  EXPECT_EQ(bundle->loadedObjectCount(), 3u);
  EXPECT_EQ(text->owner(), bundle);
}

TEST_F(AssetBundleTest, KindsRegisteredLaterLoadAndMatchTheirBaseClasses) {
  // A loader reports its reason with Fail and returns null; the bundle then puts that reason at
  // the end of its own log line, as "no rows" shows below.
  AssetKinds::Instance().Register<TileMapData>("TileMapData", [](AssetSource& s) -> std::unique_ptr<Object> {
    if (s.bytes().empty()) {
      s.Fail("no rows");
      return nullptr;
    }
    // The bytes are copied into a string the object owns, because the source is just a reference
    // lent to the loader for this call.
    return std::make_unique<TileMapData>(s.name(), std::string(s.bytes()));
  });
  AssetBundle* bundle =
      Open("maps.assetbundle", {{"m1", "TileMapData", "row0"}, {"bad", "TileMapData", ""}, {"odd", "NoSuchKind", "?"}});
  ASSERT_NE(bundle, nullptr);
  MapData* map = bundle->LoadAsset<MapData>("m1");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(static_cast<TileMapData*>(map)->rows, "row0");
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("m1"), nullptr);
  // Bulk loads skip what cannot be loaded: "bad" has a matching kind but fails in its loader, so
  // "m1" is the one result.
  EXPECT_EQ(bundle->LoadAllAssets<MapData>().size(), 1u);

  EXPECT_EQ(bundle->LoadAsset("bad"), nullptr);
  EXPECT_TRUE(engine.log().Contains("AssetBundle 'maps.assetbundle': cannot load asset 'bad' (TileMapData): no rows"));
  EXPECT_EQ(bundle->LoadAsset("odd"), nullptr);
  EXPECT_TRUE(engine.log().Contains("AssetBundle 'maps.assetbundle': no loader for asset 'odd' of kind NoSuchKind"));
}

TEST_F(AssetBundleTest, MissingDamagedAndDuplicateBundlesDoNotOpen) {
  EXPECT_EQ(AssetBundle::LoadFromFile(Path("absent.assetbundle")), nullptr);
  // Compared by prefix, which leaves the rest of the message after "cannot open" free to vary.
  EXPECT_TRUE(
      engine.log().ContainsPrefix("AssetBundle: cannot open '" + Path("absent.assetbundle") + "': cannot open"));

  std::string damaged = engine.dir().Write("bundles/damaged.assetbundle", "not a bundle at all, only some text");
  EXPECT_EQ(AssetBundle::LoadFromFile(damaged), nullptr);
  EXPECT_TRUE(engine.log().Contains("AssetBundle: cannot open '" + damaged + "': not a bundle file (bad magic)"));

  ASSERT_NE(Open("a.assetbundle", {{"x", "TextAsset", "1"}}), nullptr);
  // The path is new, but the name stored in the file is already taken. Uniqueness goes by the
  // stored name, since Find and asset references look bundles up by it.
  std::string copy = WriteBundle(Path("copy/a.assetbundle"), "a.assetbundle", {{"x", "TextAsset", "2"}});
  EXPECT_EQ(AssetBundle::LoadFromFile(copy), nullptr);
  EXPECT_TRUE(
      engine.log().Contains("AssetBundle: cannot open '" + copy + "': a bundle named 'a.assetbundle' is already open"));
}

TEST_F(AssetBundleTest, ADamagedPayloadFailsOnlyThatAsset) {
  std::string bytes = asset_fixtures::BundleBytes(
      "a.assetbundle", {{"good", "TextAsset", "fine"}, {"bad", "TextAsset", "will be damaged"}});
  // Payloads sit at the end of the file, so this hits the second last character of "will be
  // damaged": 'e' (0x65) becomes 'E' (0x45). The table of contents stays intact and the bundle
  // still opens; the payload's own checksum catches the change on load.
  bytes[bytes.size() - 2] ^= 0x20;
  AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->LoadAsset("bad"), nullptr);
  EXPECT_TRUE(engine.log().Contains(
      "AssetBundle 'a.assetbundle': cannot load asset 'bad' (TextAsset): damaged payload (checksum mismatch)"));
  ASSERT_NE(bundle->LoadAsset<TextAsset>("good"), nullptr);
}

TEST_F(AssetBundleTest, BundlesInsideThePackageOpenThroughArchivePaths) {
  WriteBundle(engine.dir() / "pkg/assets/ui/login.assetbundle", "ui/login.assetbundle", {{"t", "TextAsset", "apk"}});
  std::string apk = engine.dir() / "app.apk";
  // Changing into pkg first makes the archive entries start with "assets/", which is what the path
  // after "!/" has to match. The test needs a shell and the zip tool.
  ASSERT_EQ(std::system(("cd '" + engine.dir() / "pkg" + "' && zip -q -r '" + apk + "' assets").c_str()), 0);
  PackageArchive::CloseAll();
  AssetBundle* bundle = AssetBundle::LoadFromFile(apk + "!/assets/ui/login.assetbundle");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name(), "ui/login.assetbundle");
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("t")->text(), "apk");
}

TEST_F(AssetBundleTest, UnloadWithObjectsDestroysThemAndWithoutKeepsThemInTheObjectStore) {
  AssetBundle* a = Open("a.assetbundle", {{"t", "TextAsset", "a"}});
  AssetBundle* b = Open("b.assetbundle", {{"t", "TextAsset", "b"}});
  // Handles are taken before the unloads because a and b dangle afterwards; what happened to the
  // objects can be asked of the handles alone.
  Ref<AssetBundle> aRef(a), bRef(b);
  Ref<TextAsset> ta(a->LoadAsset<TextAsset>("t")), tb(b->LoadAsset<TextAsset>("t"));
  // At this point the store counts both bundles but not their text assets, which still belong to
  // the bundles.
  size_t storeBefore = engine->objects().size();

  // Unload(true) takes the assets along with the bundle, so both handles go empty and the name is
  // free again.
  a->Unload(true);
  EXPECT_FALSE(aRef);
  EXPECT_TRUE(aRef.dead());
  EXPECT_FALSE(ta);
  EXPECT_EQ(AssetBundle::Find("a.assetbundle"), nullptr);

  // Unload(false) closes the bundle but hands its loaded objects to the engine's object store,
  // which becomes their owner.
  b->Unload(false);
  EXPECT_FALSE(bRef);
  ASSERT_TRUE(tb);
  EXPECT_EQ(tb->text(), "b");
  EXPECT_EQ(tb->owner(), &engine->objects());
  // Two bundles left the store and one kept text asset joined it. Asset "t" of the first bundle
  // changes nothing here, as it was destroyed without ever being in the store.
  EXPECT_EQ(engine->objects().size(), storeBefore - 2 + 1);

  // Reopening builds new objects; the kept one lives on beside them.
  AssetBundle* again = AssetBundle::LoadFromFile(Path("b.assetbundle"));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->LoadAsset<TextAsset>("t"), tb.get());
}

TEST_F(AssetBundleTest, PrefabsResolveReferencesThroughOpenBundlesAndKeepThem) {
  // The common bundle has to be open before Panel is loaded, because references are resolved while
  // the prefab loads and not when it is instantiated.
  Open("common.assetbundle", {{"greeting", "TextAsset", "hello"}});
  AssetBundle* ui = Open("ui.assetbundle", {{"Panel", "Prefab", kPanel}, {"local", "TextAsset", "same bundle"}});
  Prefab* prefab = ui->LoadAsset<Prefab>("Panel");
  ASSERT_NE(prefab, nullptr);
  ASSERT_EQ(prefab->references().size(), 2u);

  // Closing the bundle now shows that Instantiate relies on the references the prefab already
  // holds. Passing false is essential: true would destroy "greeting" and leave the text field
  // empty.
  AssetBundle::Find("common.assetbundle")->Unload(false);
  GameObject* first = prefab->Instantiate();
  GameObject* second = prefab->Instantiate();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->name(), "Panel");
  Label* label = first->GetComponent<Label>();
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->text);
  EXPECT_EQ(label->text->text(), "hello");
  EXPECT_EQ(label->icon.get(), ui->LoadAsset<TextAsset>("local"));
  // Instances are separate objects but share the assets they point at; instantiating does not copy
  // the text.
  EXPECT_EQ(second->GetComponent<Label>()->text.get(), label->text.get());
}

TEST_F(AssetBundleTest, AReferenceToABundleThatIsNotOpenLoadsAsEmpty) {
  AssetBundle* ui = Open("ui.assetbundle", {{"Panel", "Prefab", kPanel}, {"local", "TextAsset", "x"}});
  Prefab* prefab = ui->LoadAsset<Prefab>("Panel");
  ASSERT_NE(prefab, nullptr);
  // Checked before Instantiate, since the failed lookup is logged during the prefab's load. One
  // unresolved reference does not fail the prefab, and its other field is still filled.
  EXPECT_TRUE(engine.log().Contains("Asset reference 'greeting': the bundle 'common.assetbundle' is not open"));
  GameObject* go = prefab->Instantiate();
  EXPECT_FALSE(go->GetComponent<Label>()->text);
  EXPECT_TRUE(go->GetComponent<Label>()->icon);
}

TEST_F(AssetBundleTest, APrefabThatRefersToItselfStopsTheCycle) {
  AssetBundle* ui = Open("ui.assetbundle", {{"Loop", "Prefab", R"({"name": "Loop", "components": [
      {"type": "Label", "icon": {"asset": "Loop", "kind": "Prefab"}}]})"}});
  Prefab* prefab = ui->LoadAsset<Prefab>("Loop");
  ASSERT_NE(prefab, nullptr);
  EXPECT_TRUE(engine.log().Contains("AssetBundle 'ui.assetbundle': asset 'Loop' (Prefab) refers to itself"));
  // The slot stays in the list but is empty. Loading "Loop" asks for "Loop" again before the first
  // load has finished, and without the stop this would recurse without end.
  EXPECT_FALSE(prefab->references()[0]);
}

TEST_F(AssetBundleTest, AsyncLoadsCompleteAtTheNextFrameAndCanBeAwaitedOrCancelled) {
  AssetBundle* bundle = Open("a.assetbundle", {{"x", "Prefab", R"({"name": "X"})"}, {"x", "TextAsset", "tx"}});
  auto any = bundle->LoadAssetAsync("x");
  auto text = bundle->LoadAssetAsync<TextAsset>("x");
  auto missing = bundle->LoadAssetAsync("absent");
  auto cancelled = bundle->LoadAssetAsync<TextAsset>("x");
  EXPECT_FALSE(any->isDone());
  // Dropping the handle is the way to cancel. The step below must then cope with a delivery whose
  // operation no longer exists.
  cancelled.reset();
  engine.Step();
  ASSERT_TRUE(any->isDone() && text->isDone() && missing->isDone());
  EXPECT_EQ(any->asset(), bundle->LoadAsset<Prefab>("x"));
  EXPECT_EQ(text->assetAs<TextAsset>()->text(), "tx");
  // A missing asset still completes its operation, with a null result, so a routine waiting on it
  // is not left hanging.
  EXPECT_EQ(missing->asset(), nullptr);

  class Host : public Behaviour {};
  Host* host = GameObject::Create("Host")->AddComponent<Host>();
  std::vector<std::string> seen;
  // The bundle and the list come in as parameters, not captures: a coroutine keeps its parameters
  // in its own frame, while captures would live in the lambda object. The list is still a
  // reference, so it must outlive the routine.
  auto routine = [](AssetBundle* b, std::vector<std::string>& seen) -> Routine {
    auto op = b->LoadAssetAsync<TextAsset>("x");
    co_await *op;
    seen.push_back(op->assetAs<TextAsset>()->text() + "@" + std::to_string(Time::frameCount()));
  };
  host->StartRoutine(routine(bundle, seen));
  engine.Step();
  // The first Step above was frame 1. The routine starts its load after that and resumes with the
  // result in frame 2.
  EXPECT_EQ(seen, (std::vector<std::string>{"tx@2"}));
}

// One operation reused by a routine for loads one after another; starting a
// load on an operation still in flight abandons the first one.
TEST_F(AssetBundleTest, AReusedLoadOperationServesLoadsInTurnAndARestartAbandonsTheFirst) {
  AssetBundle* bundle = Open("a.assetbundle", {{"p", "TextAsset", "pp"}, {"q", "TextAsset", "qq"}});
  AssetLoadOperation op;
  bundle->LoadAssetAsync("p", op);
  bundle->LoadAssetAsync("q", op);
  engine.Step();
  ASSERT_TRUE(op.isDone());
  EXPECT_EQ(op.assetAs<TextAsset>()->text(), "qq");
  engine.Step(2);  // the abandoned delivery finds no operation
  EXPECT_EQ(op.assetAs<TextAsset>()->text(), "qq");

  class Host : public Behaviour {};
  Host* host = GameObject::Create("Host")->AddComponent<Host>();
  std::vector<std::string> seen;
  auto routine = [](AssetBundle* b, std::vector<std::string>& seen) -> Routine {
    AssetLoadOperation reused;
    // "absent" in the middle shows that a failed load clears the previous result, and the second
    // "p" shows that the operation works again afterwards.
    for (const char* name : {"p", "q", "absent", "p"}) {
      b->LoadAssetAsync(name, reused);
      co_await reused;
      seen.push_back(reused.asset() ? reused.assetAs<TextAsset>()->text() : "-");
    }
  };
  host->StartRoutine(routine(bundle, seen));
  // Four loads run in turn, each delivered on a later frame than its start, so they need at least
  // four frames; six leave some room.
  engine.Step(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"pp", "qq", "-", "pp"}));
}

TEST_F(AssetBundleTest, AnAsyncLoadOfAClosedBundleCompletesEmpty) {
  AssetBundle* bundle = Open("a.assetbundle", {{"t", "TextAsset", "x"}});
  auto op = bundle->LoadAssetAsync("t");
  // Unloaded between the request and its delivery, so the pending load must not touch the bundle.
  // It finishes empty instead of staying open.
  bundle->Unload(true);
  engine.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->asset(), nullptr);
}

TEST_F(AssetBundleTest, UnloadAssetFreesOneAssetThatLoadsAgainLater) {
  AssetBundle* bundle = Open("a.assetbundle", {{"t", "TextAsset", "x"}});
  Ref<TextAsset> first(bundle->LoadAsset<TextAsset>("t"));
  // Frees the object but leaves the bundle open, which is why the count falls to zero and the same
  // name can be loaded again below.
  EXPECT_TRUE(Assets::UnloadAsset(first.get()));
  EXPECT_FALSE(first);
  EXPECT_EQ(bundle->loadedObjectCount(), 0u);
  ASSERT_NE(bundle->LoadAsset<TextAsset>("t"), nullptr);

  GameObject* go = GameObject::Create("NotAnAsset");
  EXPECT_FALSE(Assets::UnloadAsset(go));
  EXPECT_TRUE(
      engine.log().Contains("Assets.UnloadAsset: 'NotAnAsset (GameObject)' is not an asset loaded from a bundle"));
  // A bundle is an Object too, but not one loaded from a bundle, so it is refused and has to be
  // closed with Unload. Null is refused as well.
  EXPECT_FALSE(Assets::UnloadAsset(bundle));
  EXPECT_FALSE(Assets::UnloadAsset(nullptr));
}

TEST_F(AssetBundleTest, UnloadUnusedAssetsFreesWhatNoHandleReachesThroughChainsOfReferences) {
  Open("common.assetbundle", {{"greeting", "TextAsset", "hello"}, {"spare", "TextAsset", "unused"}});
  AssetBundle* ui = Open("ui.assetbundle", {{"Panel", "Prefab", kPanel}, {"local", "TextAsset", "x"}});
  AssetBundle* common = AssetBundle::Find("common.assetbundle");
  // Loaded with no handle kept, which makes it the one asset nothing reaches. It has to be loaded
  // before the bundle closes to end up in the object store.
  common->LoadAsset("spare");
  Ref<Prefab> held(ui->LoadAsset<Prefab>("Panel"));
  common->Unload(false);  // "greeting" now lives in the object store, held by the prefab

  // The handle keeps the prefab, and the prefab in turn keeps "greeting" in the store and "local"
  // in its own bundle.
  EXPECT_EQ(Assets::UnloadUnusedAssets(), 1);  // "spare" only
  EXPECT_EQ(held->references().size(), 2u);
  EXPECT_TRUE(held->references()[0]);

  held.reset();
  // The prefab goes first; then what only it held: "greeting" and "local".
  EXPECT_EQ(Assets::UnloadUnusedAssets(), 3);
  EXPECT_EQ(ui->loadedObjectCount(), 0u);
  EXPECT_EQ(Assets::UnloadUnusedAssets(), 0);
}

TEST_F(AssetBundleTest, TheManifestAndShaderVariantCollectionsLoadFromBundles) {
  std::string manifestJson = R"({"bundles": [
      {"name": "a.assetbundle", "hash": "0123456789abcdef0123456789abcdef", "crc": 7, "dependencies": ["b.assetbundle"]},
      {"name": "b.assetbundle", "hash": "00000000000000000000000000000001", "crc": 0, "dependencies": []}]})";
  AssetBundle* bundle = Open("Android", {{"AssetBundleManifest", "AssetBundleManifest", manifestJson},
                                         {"Variants", "ShaderVariantCollection",
                                          R"({"variants": [{"shader": "UI/Default", "keywords": ["GRAY"]},
                                                           {"shader": "UI/Default"}, {"shader": "Sprites/Default"}]})"}});
  auto* manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->GetAllDependencies("a.assetbundle"), (std::vector<std::string>{"b.assetbundle"}));
  EXPECT_EQ(manifest->GetAssetBundleHash("a.assetbundle").ToString(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(manifest->GetAssetBundleCrc("a.assetbundle"), 7u);

  auto* variants = bundle->LoadAsset<ShaderVariantCollection>("Variants");
  ASSERT_NE(variants, nullptr);
  // Variants count shader and keyword combinations, so UI/Default with and without GRAY makes two
  // and Sprites/Default the third, spread over two shaders.
  EXPECT_EQ(variants->variantCount(), 3);
  EXPECT_EQ(variants->shaderCount(), 2);
  EXPECT_FALSE(variants->isWarmedUp());
  variants->WarmUp();
  EXPECT_TRUE(variants->isWarmedUp());
}

TEST_F(AssetBundleTest, EngineTeardownClosesEveryBundle) {
  {
    TestEngine inner;
    AssetBundle::LoadFromFile(WriteBundle(inner.dir() / "x.assetbundle", "x.assetbundle", {{"t", "TextAsset", "1"}}));
    EXPECT_NE(AssetBundle::Find("x.assetbundle"), nullptr);
  }
  EXPECT_EQ(AssetBundle::Find("x.assetbundle"), nullptr);
}

}  // namespace
