/*
 * Fetches bundles through BundleWebRequest from a local HTTP server, from plain files and from a
 * package archive, and checks the result, the opened bundle and what lands in the BundleCache. A
 * request moves forward as the engine steps frames; once done it owns the opened bundle until
 * TakeBundle hands it over. The hash names the cache entry and is compared with the downloaded
 * bytes, while the CRC decides whether the bundle is accepted. Bundle names must be free, so tests
 * release one request's bundle before fetching the same one again.
 */
#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleWebRequest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/PackageArchive.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace engine;
using asset_fixtures::BundleBytes;
using testing_support::LocalServer;
using testing_support::StepUntil;
using testing_support::TestEngine;
using Result = WebRequest::Result;

namespace {

class BundleWebRequestTest : public ::testing::Test {
 public:
  BundleWebRequestTest() {
    bytes = BundleBytes("ui/login.assetbundle", {{"title", "TextAsset", "Login"}});
    // The hash is taken from the very bytes that are served, so a fetch with it is allowed into
    // the cache.
    hash = Md5(bytes);
    engine.dir().Write("www/ui/login.assetbundle", bytes);
    server = std::make_unique<LocalServer>(LocalServer::StaticFiles(engine.dir() / "www"));
  }
  // Kept out of the constructor because ASSERT macros return from the function they are in, which
  // a constructor does not permit.
  void SetUp() override { ASSERT_TRUE(server->ok()); }

  // Steps the engine until the request ends, whether it succeeded or not, so callers check
  // result() themselves. EXPECT is used because ASSERT cannot return from a function that gives
  // back a value.
  std::unique_ptr<BundleWebRequest> Fetch(const std::string& url, Hash128 h, uint32_t crc = 0) {
    auto request = BundleWebRequest::Get(url, h, crc);
    request->Send();
    EXPECT_TRUE(StepUntil(engine, [&] { return request->isDone(); }));
    return request;
  }

  TestEngine engine;
  std::string bytes;
  Hash128 hash;
  // Declared last and therefore destroyed first, while the engine and the directory it serves from
  // still exist.
  std::unique_ptr<LocalServer> server;
};

TEST_F(BundleWebRequestTest, AFetchedBundleIsCachedByHashAndLaterServedWithoutTheServer) {
  std::string url = server->Url("/ui/login.assetbundle");
  BundleCache cache = BundleCache::Default();
  EXPECT_EQ(cache.root(), Application::temporaryCachePath() + "/bundles");

  auto first = Fetch(url, hash);
  ASSERT_EQ(first->result(), Result::Success) << first->error();
  EXPECT_FALSE(first->fromCache());
  EXPECT_EQ(first->responseCode(), 200);
  EXPECT_TRUE(cache.Contains(hash));
  Ref<AssetBundle> bundle = first->TakeBundle();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), "ui/login.assetbundle");
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("title")->text(), "Login");
  first.reset();
  EXPECT_TRUE(bundle) << "a taken bundle outlives its request";
  // Needed before the second fetch: with the name still open, that request would be refused.
  bundle->Unload(true);

  // With the server gone, the second fetch can succeed from the cache alone.
  server.reset();
  auto second = Fetch(url, hash);
  ASSERT_EQ(second->result(), Result::Success) << second->error();
  EXPECT_TRUE(second->fromCache());
  ASSERT_NE(second->bundle(), nullptr);
  EXPECT_EQ(second->bundle()->LoadAsset<TextAsset>("title")->text(), "Login");
}

TEST_F(BundleWebRequestTest, ABundleNobodyTookIsUnloadedWithItsRequest) {
  auto request = Fetch(server->Url("/ui/login.assetbundle"), {});
  ASSERT_NE(request->bundle(), nullptr);
  // The handle watches the bundle without owning it, so destroying the request is what closes it.
  Ref<AssetBundle> peek(request->bundle());
  request.reset();
  EXPECT_FALSE(peek);
  EXPECT_EQ(AssetBundle::Find("ui/login.assetbundle"), nullptr);
}

TEST_F(BundleWebRequestTest, WithoutAHashOrWithTheWrongOneNothingIsCached) {
  BundleCache cache = BundleCache::Default();
  auto plain = Fetch(server->Url("/ui/login.assetbundle"), {});
  EXPECT_EQ(plain->result(), Result::Success);
  // Not even the cache directory is created when no hash is given.
  EXPECT_FALSE(fs::Exists(cache.root()));
  // Closes the first bundle so that its name is free for the next request.
  plain.reset();

  Hash128 wrong = *Hash128::Parse("00000000000000000000000000000bad");
  auto mismatched = Fetch(server->Url("/ui/login.assetbundle"), wrong);
  ASSERT_EQ(mismatched->result(), Result::Success);
  // A wrong hash costs the cache entry, not the bundle: the download still opens, and the log says
  // why it was not stored.
  EXPECT_NE(mismatched->bundle(), nullptr);
  EXPECT_FALSE(cache.Contains(wrong));
  EXPECT_TRUE(engine.log().ContainsPrefix("Bundle cache: " + server->Url("/ui/login.assetbundle") + " not cached"));
}

TEST_F(BundleWebRequestTest, FailuresEndWithoutABundleAndSayWhy) {
  engine.dir().Write("www/broken.assetbundle", "BNDL\r\n\x1a\n garbage garbage garbage");
  struct Case {
    std::string what;
    std::string url;
    uint32_t crc;
    Result result;
    std::string errorStart;
  };
  const std::vector<Case> cases = {
      {"missing", server->Url("/absent.assetbundle"), 0, Result::ProtocolError, "HTTP/1.0 404 File not found"},
      {"damaged", server->Url("/broken.assetbundle"), 0, Result::DataProcessingError,
       "The bundle at " + server->Url("/broken.assetbundle") + " is damaged: "},
      {"crc", server->Url("/ui/login.assetbundle"), Crc32(bytes) + 1, Result::DataProcessingError,
       "CRC mismatch for " + server->Url("/ui/login.assetbundle")},
      {"local missing", "file://" + engine.dir() / "nowhere.assetbundle", 0, Result::ConnectionError,
       "Cannot read file://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto request = Fetch(c.url, {}, c.crc);
    EXPECT_EQ(request->result(), c.result);
    // Compares the start alone, as the end of some messages carries further detail.
    EXPECT_EQ(request->error().substr(0, c.errorStart.size()), c.errorStart);
    EXPECT_EQ(request->bundle(), nullptr);
  }
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleWebRequestTest, ARightCrcPasses) {
  auto request = Fetch(server->Url("/ui/login.assetbundle"), hash, Crc32(bytes));
  EXPECT_EQ(request->result(), Result::Success) << request->error();
}

TEST_F(BundleWebRequestTest, ABundleAlreadyOpenUnderItsNameIsRefused) {
  // Holds the name open for the whole test. The download itself works; it is opening the second
  // bundle that fails.
  ASSERT_NE(AssetBundle::LoadFromMemory(bytes), nullptr);
  auto request = Fetch(server->Url("/ui/login.assetbundle"), hash);
  EXPECT_EQ(request->result(), Result::DataProcessingError);
  EXPECT_NE(request->error().find("a bundle named 'ui/login.assetbundle' is already open"), std::string::npos);
}

TEST_F(BundleWebRequestTest, LocalFilesOpenWhereTheyLieAndPackageEntriesGoThroughTheCache) {
  std::string local = engine.dir() / "www/ui/login.assetbundle";
  auto fromFile = Fetch("file://" + local, hash);
  ASSERT_EQ(fromFile->result(), Result::Success) << fromFile->error();
  // The hash was right, so the file was left out of the cache because it is local and can be read
  // in place.
  EXPECT_FALSE(BundleCache::Default().Contains(hash));
  fromFile.reset();

  std::string apk = engine.dir() / "app.apk";
  engine.dir().Write("pkg/assets/ui/login.assetbundle", bytes);
  ASSERT_EQ(std::system(("cd '" + engine.dir() / "pkg" + "' && zip -q -r '" + apk + "' assets").c_str()), 0);
  PackageArchive::CloseAll();
  // An entry inside an archive is copied to the cache, unlike the plain file above.
  auto fromPackage = Fetch("jar:file://" + apk + "!/assets/ui/login.assetbundle", hash);
  ASSERT_EQ(fromPackage->result(), Result::Success) << fromPackage->error();
  EXPECT_TRUE(BundleCache::Default().Contains(hash));
}

TEST_F(BundleWebRequestTest, ADamagedCacheEntryIsDroppedAndTheBundleFetchedAgain) {
  BundleCache cache = BundleCache::Default();
  // Nothing has been cached yet, so the directory must be made before a bad entry can be planted
  // under the hash.
  fs::CreateDirectories(cache.root());
  fs::WriteFile(cache.PathFor(hash), "damaged on disk");
  auto request = Fetch(server->Url("/ui/login.assetbundle"), hash);
  ASSERT_EQ(request->result(), Result::Success) << request->error();
  EXPECT_FALSE(request->fromCache());
  EXPECT_TRUE(engine.log().ContainsPrefix("Bundle cache: dropped the damaged entry " + hash.ToString()));
  // The entry was replaced with the fresh download, not merely deleted.
  EXPECT_EQ(fs::ReadFile(cache.PathFor(hash)), bytes);
}

TEST_F(BundleWebRequestTest, DisposingDuringTheBackgroundWorkOpensNothing) {
  auto request = BundleWebRequest::Get("file://" + engine.dir() / "www/ui/login.assetbundle", hash, 0);
  request->Send();
  // No frame runs between Send and Dispose, so the work is still pending. The request is done at
  // once, with an error.
  request->Dispose();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "Request aborted");
  // Gives the background work time to report back; its late result must not open a bundle.
  engine.Step(2);
  EXPECT_EQ(request->bundle(), nullptr);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
