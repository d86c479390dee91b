/*
 * Tests the bundler command line tool from outside: each test runs the real program through the
 * shell and judges its exit status, its two output streams and the files it leaves. The fixture
 * writes a small source tree and a valid description into the test's directory; a test may replace
 * the description with Describe before it calls Build. What was built is then loaded with the
 * engine's own classes, so the tool and the loader are checked against each other. The resource
 * list is compared with sums from md5sum.
 */
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/AudioClip.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace engine;
using testing_support::TestEngine;

namespace {

// A plain red picture. Only its size matters: tests recognise a texture by its width.
std::string Png(int w, int h) {
  auto png = PngCodec::Encode(w, h, std::vector<Color32>(static_cast<size_t>(w * h), Color32(255, 0, 0, 255)));
  return std::string(png.begin(), png.end());
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Sources, description and captured output all live in the directory of the TestEngine member. The
// constructor leaves a tree that builds without errors as long as the description does not name
// ui/bad or the readme.
class BundlerTest : public ::testing::Test {
 public:
  BundlerTest() {
    src = engine.dir() / "src";
    const std::string wav = asset_fixtures::Wav(1, 1, 8000, 16, asset_fixtures::Pcm16({0, 1000, -1000}));
    engine.dir().Write("src/common/hello.png", Png(2, 1));
    // The two references take different routes: Title names a source file that is packed in
    // another bundle, Hint names an asset of the panel's own bundle.
    engine.dir().Write("src/ui/login/LoginPanel.json", R"({"name": "LoginPanel", "children": [
        {"name": "Title", "components": [{"type": "RawImage", "texture": {"asset": "common/hello.png"}}]},
        {"name": "Hint", "components": [{"type": "RawImage", "texture": {"asset": "hint"}}]}]})");
    engine.dir().Write("src/ui/login/hint.png", Png(3, 1));
    engine.dir().Write("src/sounds/click.wav", wav);
    engine.dir().Write("src/sounds/music/theme.wav", wav);
    // Matches no sound pattern and has no known asset kind, which one of the error cases relies
    // on.
    engine.dir().Write("src/sounds/readme.md", "not a sound");
    engine.dir().Write("src/ui/bad/BadPanel.json",
                       "{\"name\": \"BadPanel\", \"children\": [\n"
                       "  {\"name\": \"Title\", \"components\": [{\"type\": \"Caption\"}]},\n"
                       "  {\"name\": \"Bar\", \"components\": [{\"type\": \"Slider\",\n"
                       "     \"value\": \"full\", \"fillRect\": {\"ref\": \"BadPanel/Fill\"}}]}]}");
    // The bundles are deliberately not in alphabetical order, as the tool is expected to sort
    // them. The "**" pattern has to find click.wav directly in sounds and theme.wav one folder
    // deeper.
    Describe(R"({"platform": "Android", "bundles": [
        {"name": "ui/login.assetbundle", "assets": ["ui/login/LoginPanel.json", "ui/login/hint.png"]},
        {"name": "common.assetbundle", "assets": [{"file": "common/hello.png", "name": "hello"}]},
        {"name": "sounds.assetbundle", "assets": ["sounds/**/*.wav"]}]})");
  }

  // Overwrites the same file on each call. The member keeps the path that Build passes on, not the
  // JSON.
  void Describe(const std::string& json) { description = engine.dir().Write("bundles.json", json); }

  // The shell splits args, so callers put paths in single quotes. Both capture files are
  // overwritten by the next run, which is why their text is copied into the result.
  ToolRun Bundler(const std::string& args) {
    std::string out = engine.dir() / "out.txt", err = engine.dir() / "err.txt";
    std::string cmd =
        std::string(TEST_BINARY_DIR) + "/apps/bundler/bundler " + args + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status from which the exit code has to be extracted; -1 marks a
    // run that did not exit normally.
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, fs::ReadFile(out).value_or(""),
                   fs::ReadFile(err).value_or("")};
  }
  ToolRun Build(const std::string& output) {
    return Bundler("build '" + src + "' '" + description + "' '" + output + "'");
  }

  TestEngine engine;
  std::string src;
  std::string description;
};

// Follows one build all the way to live objects: printed names, manifest, sounds, and at last a
// panel whose textures come from two bundles.
TEST_F(BundlerTest, BuildsBundlesAndAManifestThatTheEngineLoadsWithReferencesResolved) {
  std::string out = engine.dir() / "out";
  ToolRun run = Build(out);
  ASSERT_EQ(run.status, 0) << run.err;
  // The bundles come sorted, and the manifest bundle, named after the platform, comes last.
  EXPECT_EQ(run.out, "common.assetbundle\nsounds.assetbundle\nui/login.assetbundle\nAndroid\n");

  AssetBundle* manifestBundle = AssetBundle::LoadFromFile(out + "/Android");
  ASSERT_NE(manifestBundle, nullptr);
  auto* manifest = manifestBundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"common.assetbundle", "sounds.assetbundle", "ui/login.assetbundle"}));
  // The dependency arises from Title's picture, which lies in the common bundle. Hint's picture is
  // in the panel's own bundle and adds none.
  EXPECT_EQ(manifest->GetDirectDependencies("ui/login.assetbundle"), (std::vector<std::string>{"common.assetbundle"}));
  EXPECT_TRUE(manifest->GetDirectDependencies("sounds.assetbundle").empty());
  for (const std::string& name : manifest->GetAllAssetBundles()) {
    SCOPED_TRACE(name);
    auto bytes = fs::ReadFile(out + "/" + name);
    ASSERT_TRUE(bytes);
    // Hash and checksum must be those of the finished file, so they are computed again from the
    // bytes on disk.
    EXPECT_EQ(manifest->GetAssetBundleHash(name), Md5(*bytes));
    EXPECT_EQ(manifest->GetAssetBundleCrc(name), Crc32(*bytes));
  }

  AssetBundle* sounds = AssetBundle::LoadFromFile(out + "/sounds.assetbundle");
  ASSERT_NE(sounds, nullptr);
  // Asset names are the file names without folder or extension, so the music folder does not show.
  EXPECT_EQ(sounds->GetAllAssetNames(), (std::vector<std::string>{"click", "theme"}));
  ASSERT_NE(sounds->LoadAsset<AudioClip>("theme"), nullptr);
  // The fixture's sound holds three values: 0, 1000 and -1000.
  EXPECT_EQ(sounds->LoadAsset<AudioClip>("theme")->samples(), 3);

  // Loaded before the panel is instantiated, because Title's texture lives in this bundle.
  ASSERT_NE(AssetBundle::LoadFromFile(out + "/common.assetbundle"), nullptr);
  AssetBundle* ui = AssetBundle::LoadFromFile(out + "/ui/login.assetbundle");
  ASSERT_NE(ui, nullptr);
  Prefab* panel = ui->LoadAsset<Prefab>("LoginPanel");
  ASSERT_NE(panel, nullptr);
  GameObject* go = panel->Instantiate();
  ASSERT_NE(go, nullptr);
  // Width 2 can only be hello.png and width 3 only hint.png, so each reference reached its own
  // picture.
  EXPECT_EQ(go->transform()->Find("Title")->gameObject()->GetComponent<RawImage>()->texture()->width(), 2);
  EXPECT_EQ(go->transform()->Find("Hint")->gameObject()->GetComponent<RawImage>()->texture()->width(), 3);
}

// Builds twice into separate folders and compares each file, the manifest bundle included.
TEST_F(BundlerTest, TheSameSourcesGiveTheSameBytes) {
  ASSERT_EQ(Build(engine.dir() / "one").status, 0);
  // Touching the sources changes their times, not their bytes.
  ASSERT_EQ(std::system(("touch '" + src + "/common/hello.png'").c_str()), 0);
  ASSERT_EQ(Build(engine.dir() / "two").status, 0);
  for (std::string f : {"Android", "common.assetbundle", "sounds.assetbundle", "ui/login.assetbundle"}) {
    SCOPED_TRACE(f);
    auto a = fs::ReadFile(engine.dir() / ("one/" + f));
    // Needed before the comparison: two files that are both missing would count as equal.
    ASSERT_TRUE(a);
    EXPECT_EQ(a, fs::ReadFile(engine.dir() / ("two/" + f)));
  }
}

// Each case must end with status 1, print its message and leave no output folder.
TEST_F(BundlerTest, BadDescriptionsAndSourcesAreReportedAndNothingIsWritten) {
  struct Case {
    std::string description;
    // One or more complete lines without the final line feed, which the check below adds.
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["none.txt"]}]})",
       "bundler: bundle 'a.assetbundle': no source file 'none.txt'"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["sounds/readme.md"]}]})",
       "bundler: bundle 'a.assetbundle': no kind for 'sounds/readme.md' (add \"kind\")"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["nothing/*.png"]}]})",
       "bundler: bundle 'a.assetbundle': 'nothing/*.png' matches no file"},
      {R"({"bundles": [{"name": "../escape.assetbundle", "assets": ["common/hello.png"]}]})",
       "bundler: bad bundle name '../escape.assetbundle'"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["../bundles.json"]}]})",
       "bundler: bundle 'a.assetbundle': no source file '../bundles.json'"},
      {R"({"bundles": [{"name": "Android", "assets": ["common/hello.png"]}]})",
       "bundler: bundle 'Android' has the manifest bundle's name"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["sounds/click.wav", {"file": "sounds/music/theme.wav", "name": "click"}]}]})",
       "bundler: bundle 'a.assetbundle': two assets 'click' of kind AudioClip"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["ui/login/LoginPanel.json"]}]})",
       "bundler: ui/login/LoginPanel.json: unresolved reference: 'common/hello.png' is neither a source file of a "
       "bundle nor an asset of this bundle"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["ui/login/LoginPanel.json", "ui/login/hint.png",
                                                           {"file": "common/hello.png", "kind": "Texture2D"},
                                                           {"file": "common/hello.png", "name": "h2", "kind": "Other"}]}]})",
       "bundler: ui/login/LoginPanel.json: unresolved reference: 'common/hello.png' is ambiguous (add \"kind\")"},
      {"[]", "the description is not a JSON object"},
      {R"({"bundles": [{"name": "a.assetbundle", "assets": ["ui/bad/BadPanel.json"]}]})",
       "bundler: ui/bad/BadPanel.json:2: BadPanel/Title: unknown component type 'Caption'\n"
       "bundler: ui/bad/BadPanel.json:4: BadPanel/Bar: Slider.fillRect refers to 'BadPanel/Fill', which names no "
       "object of this file\n"
       "bundler: ui/bad/BadPanel.json:4: BadPanel/Bar: Slider.value takes number, not a string"},
      {"{\"bundles\": [\n  {\"name\": }]}", "bundles.json: line 2, column 12: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Describe(c.description);
    // All cases share this path, which works because none of them may create it.
    std::string out = engine.dir() / "bad";
    ToolRun run = Build(out);
    EXPECT_EQ(run.status, 1);
    // Searches for the message instead of comparing the whole stream, so some cases leave out the
    // start of the line. The added line feed makes sure the message ends there.
    EXPECT_NE(run.err.find(c.error + "\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::Exists(out));
  }
}

// The expected header is "1024|12|Android": 14 + 10 + 1000 bytes, the version from the command
// line and the platform. The file lines follow in sorted order, with no line feed after the last.
TEST_F(BundlerTest, TheResourceListHasAHeaderAndOneSortedLinePerFileWithItsMd5AndSize) {
  std::string root = engine.dir() / "res";
  engine.dir().Write("res/Lua64/main.lua", "print('x')");
  engine.dir().Write("res/Android", "manifest bytes");
  engine.dir().Write("res/ui/login.assetbundle", std::string(1000, 'b'));
  // An earlier list of the same platform must be replaced and must count neither in the total nor
  // as a line.
  engine.dir().Write("res/Android_files.txt", "old list");
  ToolRun run = Bundler("list '" + root + "' 12");
  ASSERT_EQ(run.status, 0) << run.err;
  auto list = fs::ReadFile(root + "/Android_files.txt");
  ASSERT_TRUE(list);

  std::string sums = engine.dir() / "sums.txt";
  // An outside program computes the sums, so a mistake in the engine's own Md5 would show. The
  // files are given in the order the list is expected to have.
  ASSERT_EQ(
      std::system(("cd '" + root + "' && md5sum Android Lua64/main.lua ui/login.assetbundle > '" + sums + "'").c_str()),
      0);
  std::ifstream in(sums);
  std::string md5[3], name;
  // md5sum prints the sum and then the name; the name is read only to get past it.
  for (auto& m : md5) in >> m >> name;
  std::string expected = "1024|12|Android\nAndroid|" + md5[0] + "|14\nLua64/main.lua|" + md5[1] +
                         "|10\nui/login.assetbundle|" + md5[2] + "|1000";
  EXPECT_EQ(*list, expected);

  // The second run finds the list of the first on disk and must still give the same text.
  ASSERT_EQ(Bundler("list '" + root + "' 12").status, 0);
  EXPECT_EQ(fs::ReadFile(root + "/Android_files.txt"), expected);
  ASSERT_EQ(Bundler("list '" + root + "' 3 iOS").status, 0);
  // Another platform's list counts the Android list as one of the files.
  std::string ios = fs::ReadFile(root + "/iOS_files.txt").value_or("");
  // The total grows by the length of the Android list, which is an ordinary file to the iOS list.
  EXPECT_EQ(ios.substr(0, ios.find('\n')), std::to_string(1024 + expected.size()) + "|3|iOS");
  EXPECT_NE(ios.find("\nAndroid_files.txt|" + Md5Hex(expected) + "|"), std::string::npos);
}

// Status 2 stands for a command line of the wrong shape, status 1 for one that is well formed but
// has a value the tool cannot use.
TEST_F(BundlerTest, BadCommandLinesAreRefused) {
  EXPECT_EQ(Bundler("").status, 2);
  EXPECT_EQ(Bundler("build only-one-arg").status, 2);
  // The folder exists, so the version alone is the reason for the refusal: 1.5 is a number but not
  // an integer.
  ToolRun notNumber = Bundler("list '" + engine.dir().path() + "' 1.5");
  EXPECT_EQ(notNumber.status, 1);
  EXPECT_EQ(notNumber.err, "bundler: the resource version must be an integer, not '1.5'\n");
  // Here the version is valid and the folder is what is missing.
  ToolRun missing = Bundler("list '" + engine.dir() / "nowhere" + "' 1");
  EXPECT_EQ(missing.status, 1);
}

}  // namespace
