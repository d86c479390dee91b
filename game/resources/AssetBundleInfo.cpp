/*
 * Keeps the use list of one bundle and passes loads on to its engine bundle. The list holds
 * pointers into the shared name set, so a name has to stay in that set while an entry refers to
 * it. After Unload the use list remains, but loads log an error and yield nothing.
 */
#include "game/resources/AssetBundleInfo.h"

#include "engine/core/Log.h"

#include <utility>

namespace LuaFramework {

using engine::Log;

AssetBundleInfo::AssetBundleInfo(engine::AssetBundle* bundle, engine::StringSet* names)
    : _bundle(bundle), _names(names) {}

void AssetBundleInfo::RefIncrease(std::string_view name) {
  auto it = _names->find(name);
  if (it == _names->end()) it = _names->emplace(name).first;
  _references.push_back(&*it);
}

void AssetBundleInfo::RefDecrease(std::string_view name) {
  // A name occurs once per use and one call removes one of them: a, b, a without a becomes b, a.
  for (auto it = _references.begin(); it != _references.end(); ++it) {
    if (**it == name) {
      _references.erase(it);
      return;
    }
  }
}

std::vector<std::string> AssetBundleInfo::References() const {
  std::vector<std::string> out;
  out.reserve(_references.size());
  for (const std::string* name : _references) out.push_back(*name);
  return out;
}

std::unique_ptr<engine::AssetLoadOperation> AssetBundleInfo::LoadAssetAsync(const std::string& assetName) {
  if (!_bundle) {
    Log::Error("LoadAssetAsync Exception, invalid bundle. -> " + assetName);
    return nullptr;
  }
  return _bundle->LoadAssetAsync(assetName);
}

bool AssetBundleInfo::LoadAssetAsync(const std::string& assetName, engine::AssetLoadOperation& op) {
  if (!_bundle) {
    Log::Error("LoadAssetAsync Exception, invalid bundle. -> " + assetName);
    return false;
  }
  _bundle->LoadAssetAsync(assetName, op);
  return true;
}

void AssetBundleInfo::Unload(bool force) {
  if (engine::AssetBundle* bundle = _bundle.get()) bundle->Unload(force);
  _bundle.reset();
}

void AssetBundleInfo::LogInvalid(std::string line) { Log::Error(std::move(line)); }

}  // namespace LuaFramework
