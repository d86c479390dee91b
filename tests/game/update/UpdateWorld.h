#pragma once
// A device, a package and the servers' folders for tests of the update
// pipeline: the package is built from files a test lays out (an .apk made with
// Info-ZIP zip on Android, a folder on iOS), the check server's and content
// server's data live below one served folder, and the demo's first scene boots
// the real startup sequence.

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/BuildSettings.h"
#include "game/framework/Message.h"
#include "game/update/AppView.h"
#include "tests/game/framework/ScopedBuildSetting.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace update_testing {

using testing_support::TempDir;
using testing_support::TestEngine;
namespace fs = engine::fs;

// name -> content of a resource tree.
using Tree = std::map<std::string, std::string>;

inline std::string ListText(const Tree& tree, int64_t version, const std::string& platform) {
  int64_t total = 0;
  std::string body;
  for (const auto& [name, content] : tree) {
    total += static_cast<int64_t>(content.size());
    body += "\n" + name + "|" + engine::Md5Hex(content) + "|" + std::to_string(content.size());
  }
  return std::to_string(total) + "|" + std::to_string(version) + "|" + platform + body;
}

inline std::string Script(const std::string& marker) {
  return "function Main() print('" + marker +
         "') end\n"
         "Game = {OnInitOK = function() print('OnInitOK') end, OnDestroy = function() print('OnDestroy') end}\n"
         "Network = {Start = function() print('Network.Start') end, Unload = function() print('Network.Unload') end}\n";
}

// The files the test package ships besides Config.txt and the list.
inline Tree PackageTree() {
  return {{"Lua64/Main.lua", Script("main64 v1")},
          {"Lua32/Main.lua", Script("main32 v1")},
          {"Lua64/data.json", "{}"},
          {"Android", "manifest bundle bytes"},
          {"iOS", "manifest bundle bytes"},
          {"ui.assetbundle", "ui bundle v1"}};
}

// Records the progress texts the pipeline sends.
class ExtractRecorder : public LuaFramework::View {
 public:
  void OnMessage(const LuaFramework::Message& message) override {
    if (const auto* text = std::any_cast<std::string>(&message.Body())) bodies.push_back(*text);
  }
  std::vector<std::string> bodies;
};

class UpdateWorld {
 public:
  explicit UpdateWorld(engine::DeviceSettings device = {}) : device_(device) {
    device_.root = dir / "device";
    serverRoot = dir / "served";
    base_ = dir.path();
    fs::CreateDirectories(serverRoot);
  }

  // Runs on the device, package and servers of another world (one in the
  // process that started this one), given by its folder.
  void Adopt(const std::string& otherDir, const std::string& package, const std::string& otherHost) {
    base_ = otherDir;
    device_.root = otherDir + "/device";
    device_.package = package;
    host = otherHost;
  }
  ~UpdateWorld() { Stop(); }

  const std::string& platformName() const { return platform_; }

  // Lays out the package and (Android) packs it.
  void BuildPackage(const Tree& tree, int64_t version, const std::string& config = "417|demo|1.00") {
    platform_ = device_.platform == engine::RuntimePlatform::Ios ? "iOS" : "Android";
    std::string src = dir / "pkgsrc";
    fs::RemoveAll(src);
    for (const auto& [name, content] : tree) dir.Write("pkgsrc/assets/" + name, content);
    dir.Write("pkgsrc/assets/Config.txt", config);
    dir.Write("pkgsrc/assets/" + platform_ + "_files.txt", ListText(tree, version, platform_));
    dir.Write("pkgsrc/bin/scenes.json", R"({"scenes": ["Boot"]})");
    dir.Write("pkgsrc/bin/scenes/Boot.json",
              *fs::ReadFile(std::string(TEST_SOURCE_DIR) + "/demo/package/bin/scenes/Boot.json"));
    if (device_.platform == engine::RuntimePlatform::Ios) {
      device_.package = src;
    } else {
      // A new name each time: the platform keeps a package open by its path.
      device_.package = dir / ("app" + std::to_string(++builds_) + ".apk");
      fs::RemoveAll(device_.package);
      std::string cmd = "cd '" + src + "' && zip -q -r -X '" + device_.package + "' . >/dev/null";
      EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
  }

  void WriteCheck(const std::string& text) { dir.Write("served/417/check.now", text); }
  // A default line that switches the content server on.
  void WriteDefaultCheck() { WriteCheck("[Official]\ndefault,9.9.9,0,center,declare,on\n"); }

  // The content server's manifest and versioned files for tree at version.
  void Publish(const Tree& tree, int64_t version) {
    dir.Write("served/content/" + platform_ + "_files.txt", ListText(tree, version, platform_));
    for (const auto& [name, content] : tree)
      dir.Write("served/content/v" + std::to_string(version) + "/" + name + "@" + engine::Md5Hex(content), content);
  }

  void StartStaticServer() {
    server = std::make_unique<testing_support::LocalServer>(testing_support::LocalServer::StaticFiles(serverRoot));
    ASSERT_TRUE(server->ok());
    host = "127.0.0.1:" + std::to_string(server->port());
  }
  // Our dev server over the same folders, with fault rules ("/path=drop");
  // its access log comes with its output (server->Lines()).
  void StartDevServer(const std::vector<std::string>& faults = {}) {
    std::vector<std::string> argv = {std::string(TEST_BINARY_DIR) + "/apps/devserver/devserver",
                                     "--check",
                                     serverRoot + "/417",
                                     "--content",
                                     serverRoot,
                                     "--access-log",
                                     "/dev/stdout"};
    for (const std::string& f : faults) {
      argv.push_back("--fault");
      argv.push_back(f);
    }
    server.reset();
    server = std::make_unique<testing_support::LocalServer>(argv);
    ASSERT_TRUE(server->ok());
    host = "127.0.0.1:" + std::to_string(server->port());
  }

  // The targets of the GET requests the dev server has logged so far.
  std::vector<std::string> Requests() const {
    std::vector<std::string> targets;
    for (const std::string& line : server->Lines())
      if (line.starts_with("GET ")) targets.push_back(line.substr(4, line.find(' ', 4) - 4));
    return targets;
  }

  // Boots the first scene on a fresh engine over the same device folder.
  void Boot() {
    Stop();
    LuaFramework::AppConst::ResetForNewDevice();
    // Reset first, so each restorer keeps the value from before the world.
    checkHost_.reset();
    contentUrl_.reset();
    checkHost_.emplace(LuaFramework::BuildSettings::kCheckHost, host);
    contentUrl_.emplace(LuaFramework::BuildSettings::kContentUrl, "http://" + host + contentPath);
    engine = std::make_unique<TestEngine>(device_);
    LuaFramework::RegisterGameTypes();
    std::string scene = *fs::ReadFile(base_ + "/pkgsrc/bin/scenes/Boot.json");
    (*engine)->scenes().SetBuildScenes({{"Boot", [scene] { return std::optional<std::string>(scene); }}});
    ASSERT_TRUE((*engine)->scenes().LoadSceneNow(0));
  }

  void Stop() {
    if (!engine) return;
    LuaFramework::AppFacade::Shutdown();
    AppDataUtil::ForgetAll();
    engine.reset();
  }

  LuaFramework::AppView* view() const {
    engine::GameObject* panel = engine::GameObject::Find("LoadingPanel");
    return panel ? panel->GetComponent<LuaFramework::AppView>() : nullptr;
  }
  bool ErrorShown() const {
    auto* v = view();
    return v && v->button && v->button->gameObject()->activeSelf();
  }
  bool Started() const { return engine && engine->log().Contains("Network.Start"); }
  // Records "UpdateExtract" from now on (call right after Boot).
  ExtractRecorder* RecordProgress() const {
    auto* recorder = engine::GameObject::Find("LoadingPanel")->AddComponent<ExtractRecorder>();
    LuaFramework::AppFacade::Instance().RegisterMessage(recorder, {"UpdateExtract"});
    return recorder;
  }

  // Steps until the scripts started or the error button shows.
  bool RunToEnd(double seconds = 20.0) {
    return testing_support::StepUntil(
        *engine, [&] { return Started() || ErrorShown(); }, seconds);
  }

  std::string DataPath() const {
    return device_.platform == engine::RuntimePlatform::Ios
               ? device_.root + "/Documents/"
               : device_.root + "/Android/data/" + device_.identifier + "/files/";
  }
  std::string Data(const std::string& name) const { return fs::ReadFile(DataPath() + name).value_or("<missing>"); }
  std::string ObbPath() const {
    return device_.root + "/Android/obb/" + device_.identifier + "/main." + std::to_string(device_.versionCode) + "." +
           device_.identifier + ".obb";
  }
  engine::DeviceSettings& device() { return device_; }

  // Files below the data directory, outside the update's staging folder,
  // whose name marks an unfinished write.
  std::vector<std::string> PartFiles() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(DataPath(), ec);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      std::string name = it->path().filename().string();
      if (name == ".staged") {
        it.disable_recursion_pending();
        continue;
      }
      if (name.find(".part") != std::string::npos || name.find(".tmp") != std::string::npos)
        found.push_back(it->path().string());
    }
    return found;
  }

  // The files waiting in the update's staging folder, relative to it.
  std::vector<std::string> StagedFiles() const {
    std::vector<std::string> found;
    std::error_code ec;
    std::string root = DataPath() + ".staged/";
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file()) found.push_back(it->path().string().substr(root.size()));
    return found;
  }

  TempDir dir;
  std::string serverRoot;
  std::string host = "127.0.0.1:9";
  // The path of the built-in content server address on the server.
  std::string contentPath = "/content/";
  std::unique_ptr<testing_support::LocalServer> server;
  std::unique_ptr<TestEngine> engine;

 private:
  engine::DeviceSettings device_;
  std::optional<testing_support::ScopedBuildSetting> checkHost_, contentUrl_;
  std::string base_;  // the folder of the package's sources
  std::string platform_ = "Android";
  int builds_ = 0;
};

}  // namespace update_testing
