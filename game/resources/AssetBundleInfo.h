#pragma once
// AssetBundleInfo: one registered bundle of the resource manager's registry,
// its engine bundle (absent when the open failed, and after Unload) and its
// list of uses: one entry per outstanding use, holding the name of the bundle
// whose use it records. Main thread only.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLoadOperation.h"
#include "engine/core/Object.h"
#include "engine/core/StringMap.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class AssetBundleInfo {
 public:
  // names interns the names the list holds, so recording a use allocates
  // nothing once the list has grown; it must outlive the entry.
  AssetBundleInfo(engine::AssetBundle* bundle, engine::StringSet* names);

  void RefIncrease(std::string_view name);
  // Removes the first entry equal to name; nothing when there is none.
  void RefDecrease(std::string_view name);
  bool IsUnused() const { return _references.empty(); }
  // The list in order, as names.
  std::vector<std::string> References() const;
  size_t ReferenceCount() const { return _references.size(); }

  engine::AssetBundle* Bundle() const { return _bundle.get(); }
  // The named asset of kind T, synchronously; null when absent, and null with
  // "LoadAsset Exception, invalid bundle. -> <name>" logged when the bundle is.
  template <class T>
  T* LoadAsset(const std::string& assetName) {
    if (!_bundle) {
      LogInvalid("LoadAsset Exception, invalid bundle. -> " + assetName);
      return nullptr;
    }
    return _bundle->LoadAsset<T>(assetName);
  }
  // Every asset of kind T; nothing with "LoadAllAssets Exception, invalid bundle".
  template <class T>
  std::optional<std::vector<T*>> LoadAllAssets() {
    if (!_bundle) {
      LogInvalid("LoadAllAssets Exception, invalid bundle");
      return std::nullopt;
    }
    return _bundle->LoadAllAssets<T>();
  }
  // Starts loading the named object of any kind; null (logged) without a bundle.
  std::unique_ptr<engine::AssetLoadOperation> LoadAssetAsync(const std::string& assetName);
  // The same into an operation the caller reuses from one load to the next;
  // false (logged) without a bundle.
  bool LoadAssetAsync(const std::string& assetName, engine::AssetLoadOperation& op);
  // Closes the engine bundle (destroying its objects when force) and forgets it.
  void Unload(bool force);

 private:
  static void LogInvalid(std::string line);

  engine::Ref<engine::AssetBundle> _bundle;
  std::vector<const std::string*> _references;
  engine::StringSet* _names;
};

}  // namespace LuaFramework
