#pragma once
// AssetBundle: an open bundle file and the assets loaded from it.
//
// A bundle belongs to the engine's object store from its opening until Unload;
// the assets loaded from it belong to the bundle, and everyone else holds
// Ref handles. Loading an asset twice gives the same object. Unload(true)
// destroys the loaded assets with the bundle; Unload(false) closes the file and
// hands the loaded assets to the engine's object store, where they live on
// (Assets::UnloadUnusedAssets frees those nothing refers to any more).
//
// Bundles are known by the name written in their file ("ui/login.assetbundle"),
// not by their path: two bundles of one name cannot be open together, and
// references between bundles ({"asset": ..., "bundle": ...}) name bundles so.
// Main thread only.

#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetLoadOperation.h"
#include "engine/assets/BundleFile.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AssetBundle final : public Object, public ObjectOwner {
  ENGINE_TYPE(AssetBundle)

 public:
  // Opens the bundle file at path (also "package.apk!/assets/..." paths). Null
  // when the file is missing or damaged, or a bundle of its name is already
  // open; the cause is logged as an error.
  static AssetBundle* LoadFromFile(const std::string& path);
  static AssetBundle* LoadFromMemory(std::string bytes);
  // Opens an already parsed file; null with *error set when a bundle of that
  // name is open.
  static AssetBundle* Open(std::shared_ptr<const BundleFile> file, std::string* error);
  // The open bundle of that name, or null.
  static AssetBundle* Find(std::string_view bundleName);
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

  ~AssetBundle() override;

  const BundleFile& file() const { return *file_; }
  bool Contains(std::string_view assetName) const { return !file_->Find(assetName).empty(); }
  // Asset names in table order, each once.
  std::vector<std::string> GetAllAssetNames() const;

  // The first asset of that name, whatever its kind; null when there is none or
  // it cannot be loaded (a damaged payload is logged).
  Object* LoadAsset(std::string_view assetName) { return LoadFirst(assetName, nullptr); }
  // The first asset of that name whose kind produces T.
  template <class T>
  T* LoadAsset(std::string_view assetName) {
    return static_cast<T*>(LoadFirst(assetName, &Accepts<T>));
  }
  // The asset of that name and kind name.
  Object* LoadAsset(std::string_view assetName, std::string_view kind);
  // Every asset, or every asset whose kind produces T, in table order.
  std::vector<Object*> LoadAllAssets() { return LoadAll(nullptr); }
  template <class T>
  std::vector<T*> LoadAllAssets() {
    std::vector<T*> out;
    for (Object* o : LoadAll(&Accepts<T>)) out.push_back(static_cast<T*>(o));
    return out;
  }

  // Loads the first asset of that name of any kind (or of a kind producing T):
  // the payload is read in the background and the operation completes at the
  // next frame, with asset() null when there is no such asset. Destroying the
  // operation cancels it.
  std::unique_ptr<AssetLoadOperation> LoadAssetAsync(std::string_view assetName) {
    return LoadAsync(assetName, nullptr);
  }
  template <class T>
  std::unique_ptr<AssetLoadOperation> LoadAssetAsync(std::string_view assetName) {
    return LoadAsync(assetName, &Accepts<T>);
  }
  // The same into an operation the caller owns and reuses: a load still in
  // flight on it is abandoned first. Once warm, a reused operation allocates
  // nothing per load of an asset already loaded.
  void LoadAssetAsync(std::string_view assetName, AssetLoadOperation& op) { LoadAsync(assetName, nullptr, op); }

  // Closes the bundle. With unloadAllLoadedObjects its assets are destroyed too;
  // without, they move to the engine's object store. The bundle object is
  // destroyed either way (handles on it read empty).
  void Unload(bool unloadAllLoadedObjects);

  size_t loadedObjectCount() const { return indexOf_.size(); }
  // The objects loaded so far, in table order.
  std::vector<Object*> LoadedObjects() const;
  // Whether obj was loaded from this bundle and is still held by it.
  bool Owns(const Object* obj) const { return indexOf_.count(const_cast<Object*>(obj)) > 0; }

  void ReleaseOwned(Object* obj) override;

 private:
  friend class AssetLoadOperation;
  using KindFilter = bool (*)(std::string_view kind);
  template <class T>
  static bool Accepts(std::string_view kind) {
    return AssetKinds::Instance().Produces<T>(kind);
  }

  explicit AssetBundle(std::shared_ptr<const BundleFile> file);
  void OnDestroying() override;

  Object* LoadFirst(std::string_view assetName, KindFilter filter);
  std::vector<Object*> LoadAll(KindFilter filter);
  std::unique_ptr<AssetLoadOperation> LoadAsync(std::string_view assetName, KindFilter filter);
  void LoadAsync(std::string_view assetName, KindFilter filter, AssetLoadOperation& op);
  // Loads entry index, from payload when it was read already (the loader may
  // take the payload over).
  Object* LoadEntry(size_t index, std::string* payload = nullptr);
  void ReleaseObjects(bool destroy);

  std::shared_ptr<const BundleFile> file_;
  std::vector<std::unique_ptr<Object>> loaded_;  // by entry index
  std::vector<uint8_t> loading_;                 // entries being built: a cycle of references stops here
  std::unordered_map<Object*, size_t> indexOf_;
  bool closed_ = false;
};

}  // namespace engine
