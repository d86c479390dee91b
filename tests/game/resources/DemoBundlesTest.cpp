// The demo package's bundles, built by the bundler and packed into a real .apk,
// loaded through the resource manager on an Android device: synchronously from
// "<apk>!/assets/..." paths and asynchronously through "jar:file://" URLs and
// the bundle cache.

#include "engine/assets/BundleCache.h"
#include "engine/core/GameObject.h"
#include "engine/core/PackageArchive.h"
#include "game/framework/AppConst.h"
#include "game/resources/ResourceManager.h"
#include "tests/game/resources/ResourceFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace resource_tests;

namespace {

// Builds the package once per process into dir and returns the .apk path.
std::string BuildDemoApk(const testing_support::TempDir& dir) {
  std::string package = dir / "package";
  std::string apk = dir / "demo.apk";
  std::string build = std::string(TEST_SOURCE_DIR) + "/demo/bundles/build.sh " + TEST_BINARY_DIR + " " + package;
  std::string pack = std::string(TEST_SOURCE_DIR) + "/tools/build-apk.sh " + package + " " + apk;
  // Success is judged by exit status alone. A failing script is recorded as a non-fatal failure,
  // because ASSERT macros cannot be used in a function that returns a value, so the path is
  // returned either way.
  EXPECT_EQ(std::system((build + " >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system(pack.c_str()), 0);
  return apk;
}

class DemoBundlesTest : public ::testing::Test {
 protected:
  static engine::DeviceSettings Android(const std::string& apk) {
    engine::DeviceSettings d;
    d.platform = engine::RuntimePlatform::Android;
    d.package = apk;
    return d;
  }
  DemoBundlesTest() : apk(BuildDemoApk(packageDir)), engine(Android(apk)) {
    // The constructor body runs after engine exists, so AppConst is reset for the Android device,
    // and before Initialize starts the manager on it.
    AppConst::ResetForNewDevice();
    host = engine::GameObject::Create("GameManager");
    manager = host->AddComponent<ResourceManager>();
    manager->Initialize();
  }

  // The order of these members matters: they are initialised as declared, and the package is built
  // inside packageDir before the engine gets the path in apk. Moving engine above apk would hand
  // it an unbuilt string.
  testing_support::TempDir packageDir;
  std::string apk;
  testing_support::TestEngine engine;
  engine::GameObject* host = nullptr;
  ResourceManager* manager = nullptr;
  ScriptProbe script;
};

TEST_F(DemoBundlesTest, ThePackageShipsTheManifestBundlesAndTheirResourceList) {
  ASSERT_NE(manager->Manifest(), nullptr);
  EXPECT_EQ(manager->Manifest()->GetAllAssetBundles(), (Names{"sharemats.assetbundle", "sounds.assetbundle"}));
  auto list = engine.engine().device().ReadPackageFile("assets/Android_files.txt");
  ASSERT_TRUE(list);
  // The leading newline and the trailing bar tie the match to a whole name at the start of a line,
  // so a longer name that merely contains this one does not count.
  EXPECT_NE(list->find("\nsharemats.assetbundle|"), std::string::npos);
  EXPECT_NE(list->find("\nsounds.assetbundle|"), std::string::npos);
  EXPECT_NE(list->find("\nAndroid|"), std::string::npos);
}

TEST_F(DemoBundlesTest, TheSharedMaterialsLoadFromThePackage) {
  engine::Material* gray = manager->LoadMaterialSync("sharemats", "Gray");
  ASSERT_NE(gray, nullptr);
  EXPECT_TRUE(gray->IsKeywordEnabled("GRAY"));
  // The FromBundle form needs the bundle open already, which the load of Gray saw to.
  engine::Material* stencil = manager->LoadMaterialSyncFromBundle("sharemats", "Stencil");
  ASSERT_NE(stencil, nullptr);
  ASSERT_NE(stencil->shader(), nullptr);
  EXPECT_EQ(stencil->shader()->name(), "Hidden/Stencil");
}

TEST_F(DemoBundlesTest, SoundsArriveAsynchronouslyThroughThePackageUrlAndTheBundleCache) {
  manager->LoadAudioClipsAsync("sounds", {"beep", "click"}, script.Function());
  // The callback comes in a later frame, so frames are run until it has, 120 at most. A timeout
  // shows up below as an empty call list, printed with the engine log.
  for (int i = 0; i < 120 && script.calls.empty(); ++i) engine.Step();
  ASSERT_EQ(script.calls, (Names{"[beep,click]"})) << testing::PrintToString(engine.log().Texts());
  engine::AudioClip* beep = manager->LoadAudioClipSyncFromBundle("sounds", "beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->frequency(), 8000);
  EXPECT_EQ(beep->channels(), 1);
  // At 8000 samples a second, 0.12 s is 960 samples, and the tolerance of 0.001 s is 8 samples.
  EXPECT_NEAR(beep->length(), 0.12f, 0.001f);
  EXPECT_TRUE(engine::BundleCache::Default().Contains(manager->Manifest()->GetAssetBundleHash("sounds.assetbundle")));
}

}  // namespace
