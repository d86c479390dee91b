#pragma once
// The usual stage of the resource manager tests: an iOS device whose package
// folder holds bundles and a manifest bundle built by the test, a host object
// with the manager, and script callbacks that record what they were given.

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/core/GameObject.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/resources/ResourceManager.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace resource_tests {

using LuaFramework::AppConst;
using LuaFramework::AssetResult;
using LuaFramework::ResourceManager;
using LuaFramework::ScriptCallback;

struct BundleDef {
  std::string name;                       // with ".assetbundle"
  std::vector<std::string> dependencies;  // direct
  std::vector<asset_fixtures::Item> items;
};

// A text asset item.
inline asset_fixtures::Item Text(std::string name) { return {name, "TextAsset", "text of " + name}; }
inline asset_fixtures::Item Template(std::string name) { return {name, "Prefab", R"({"name": ")" + name + R"("})"}; }
inline asset_fixtures::Item Clip(std::string name) {
  return {name, "AudioClip", asset_fixtures::Wav(1, 1, 8000, 16, asset_fixtures::Pcm16({0, 1000, -1000, 0}))};
}

// What a recorded callback was given: "()" for no argument, "nil", an asset
// name, or "[a,,c]" for an array (empty where nothing came).
inline std::string Describe(const AssetResult* result) {
  if (!result) return "()";
  if (result->isNothing()) return "nil";
  auto name = [](engine::Object* o) { return o ? o->name() : std::string(); };
  if (!result->isArray()) return result->object ? name(result->object) : "nil";
  std::string out = "[";
  for (size_t i = 0; i < result->array.size(); ++i) out += (i ? "," : "") + name(result->array[i]);
  return out + "]";
}

// Stands in for the script VM's function references: counts live ones.
class ScriptProbe {
 public:
  ScriptCallback Function(std::string tag = {}, std::function<void()> then = {}) {
    ++made_;
    return ScriptCallback(
        [this, tag, then](const AssetResult* result) {
          calls.push_back(tag.empty() ? Describe(result) : tag + ":" + Describe(result));
          if (then) then();
        },
        [this] { ++released; });
  }
  int live() const { return made_ - released; }

  std::vector<std::string> calls;
  int released = 0;

 private:
  int made_ = 0;
};

class ResourceTest : public ::testing::Test {
 protected:
  static engine::DeviceSettings Ios() {
    engine::DeviceSettings d;
    d.platform = engine::RuntimePlatform::Ios;
    return d;
  }

  ResourceTest() : engine(Ios()) { AppConst::ResetForNewDevice(); }
  ~ResourceTest() override { AppDataUtil::ForgetAll(); }

  std::string ContentDir() const { return AppConst::AppContentPath(); }

  // Writes the bundles into the package content folder (or the data folder for
  // the names in inData) and the manifest bundle "iOS" listing them.
  void Build(const std::vector<BundleDef>& defs, const std::vector<std::string>& inData = {}) {
    std::vector<engine::AssetBundleManifest::Bundle> listed;
    for (const BundleDef& s : defs) {
      bool data = std::find(inData.begin(), inData.end(), s.name) != inData.end();
      std::string root = data ? AppConst::AppDataPath() : ContentDir();
      std::string bytes = asset_fixtures::BundleBytes(s.name, s.items);
      engine::fs::CreateDirectories(engine::fs::DirectoryOf(root + s.name));
      engine::fs::WriteFile(root + s.name, bytes);
      listed.push_back({s.name, engine::Md5(bytes), 0, s.dependencies});
    }
    std::string error;
    auto manifest = engine::AssetBundleManifest::Create("iOS", listed, &error);
    ASSERT_TRUE(manifest) << error;
    asset_fixtures::WriteBundle(ContentDir() + "iOS", "iOS",
                                {{"AssetBundleManifest", "AssetBundleManifest", manifest->ToJson()}});
  }

  // The manager on its host object, initialised unless told otherwise.
  ResourceManager& Manager(bool initialize = true) {
    if (!manager) {
      host = engine::GameObject::Create("GameManager");
      manager = host->AddComponent<ResourceManager>();
      if (initialize) manager->Initialize();
    }
    return *manager;
  }

  std::vector<std::string> Refs(const std::string& abName) {
    ResourceManager::AssetBundleInfo* entry = Manager().FindEntry(abName);
    return entry ? entry->References() : std::vector<std::string>{"<closed>"};
  }
  bool Open(const std::string& abName) { return Manager().FindEntry(abName) != nullptr; }

  // Frames until pred holds (at most limit frames); returns pred().
  bool StepUntil(const std::function<bool()>& pred, int limit = 120) {
    for (int i = 0; i < limit && !pred(); ++i) engine.Step();
    return pred();
  }

  int Count(const std::string& line) {
    auto texts = engine.log().Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), line));
  }

  testing_support::TestEngine engine;
  engine::GameObject* host = nullptr;
  ResourceManager* manager = nullptr;
  ScriptProbe script;
};

using Names = std::vector<std::string>;

}  // namespace resource_tests
