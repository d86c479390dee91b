#pragma once
// ResourceManager (registered as "ResourceManager"): the only way the system
// loads an asset from a bundle. A thin component over two parts: the bundle
// registry (BundleRegistry: where bundles are read from, use lists,
// dependencies, pins) and the request queue (LoadRequestQueue: pools,
// per-bundle queues, the serving routine). What is here is the surface that
// scripts and other subsystems call: name validation, the synchronous cores,
// the script-facing family generated from the kind table (ResourceKinds.h),
// the in-process generic loads and the primary preload.
//
// Names are validated first (std::invalid_argument with the texts of
// DiagnoseAsset); ".assetbundle" is appended when missing. Synchronous loads
// open the bundle and its dependencies from disk; asynchronous ones queue.
//
// Choices where the contract leaves room:
//  - Loads before Initialize or after the manifest failed to load are refused:
//    synchronous loads log "LoadAssetBundleDirect failed, no manifest:" + name
//    (then the usual "LoadAssetDirect failed, abName:" line) and return nothing;
//    asynchronous ones log "LoadAssetAsync failed, no manifest:" + name and
//    release their script function uncalled.
//  - The primary preload counts a request refused at issue (its bundle already
//    fully loaded) as done at once, so the preload never waits for a callback
//    that cannot come; such a bundle records no extra use.
//  - An empty primary list logs "InitPrimaryBundles: no primary bundles given",
//    empties the primary set and calls the callback at once.
//  - The primary preload validates every name before it issues any request: an
//    empty name throws to the caller and nothing is preloaded.
//
// Main thread only. Asynchronous work runs as routines of this component; they
// end with it.

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "engine/media/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"
#include "game/resources/AssetBundleInfo.h"
#include "game/resources/AssetResult.h"
#include "game/resources/BundleRegistry.h"
#include "game/resources/LoadRequestQueue.h"
#include "game/resources/ResourceKinds.h"
#include "game/resources/ScriptCallback.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class ResourceManager : public Manager {
  ENGINE_TYPE(ResourceManager)

 public:
  using AssetBundleInfo = LuaFramework::AssetBundleInfo;
  using LoadAssetRequest = LuaFramework::LoadAssetRequest;
  // In-process callback: receives the request's one result.
  using AssetAction = LoadAssetRequest::AssetAction;

  ResourceManager();
  ~ResourceManager() override;

  // ---- Registry ----

  // Reads the retarget set and opens the manifest bundle. Call once the resource
  // update is over, before any load.
  void Initialize() { _registry.Initialize(); }
  std::string GetAssetPath(std::string_view abName) const { return _registry.GetAssetPath(abName); }
  std::string GetAssetUri(std::string_view abName) const { return _registry.GetAssetUri(abName); }
  const std::vector<std::string>& GetAllDependencies(std::string_view abName) {
    return _registry.GetAllDependencies(abName);
  }
  // The entry when the bundle is fully loaded, else null.
  AssetBundleInfo* GetLoadedAssetBundle(std::string_view abName) { return _registry.GetLoadedAssetBundle(abName); }
  AssetBundleInfo* LoadAssetBundleDirect(std::string_view abName, bool reference) {
    return _registry.LoadAssetBundleDirect(abName, reference);
  }
  void IncreaseLoadedAssetBundleRef(std::string_view abName) { _registry.IncreaseLoadedAssetBundleRef(abName); }
  engine::Routine OnLoadAssetBundle(std::string abName) { return _registry.OnLoadAssetBundle(std::move(abName)); }
  // Releases one use; abName may omit ".assetbundle".
  void UnloadAssetBundle(std::string abName) { _registry.UnloadAssetBundle(std::move(abName), false); }
  void UnloadAssetBundle(std::string abName, bool force) { _registry.UnloadAssetBundle(std::move(abName), force); }

  // ---- Names ----

  // Validates the names and returns abName with ".assetbundle". Throws
  // std::invalid_argument: "'abName' is null or empty", "'assetName' is null or
  // empty", "'assetNames' is either null or invalid length".
  static std::string DiagnoseAsset(std::string_view abName, std::string_view assetName);
  static std::string DiagnoseAssets(std::string_view abName, const std::vector<std::string>& assetNames);

  // ---- Script-facing family ----
  // Generated from the kind table: per kind Load<Kind>Sync,
  // Load<Kind>SyncFromBundle, Load<Kinds>Sync, Load<Kinds>SyncFromBundle and, for
  // the asynchronous kinds, the same four with Async. Names arrive as strings;
  // an absent script name binds as "" and an absent list as an empty one (both
  // rejected by the validation). Lists come back as one element per name, empty
  // where the asset is missing; nothing when the bundle could not be had.

#define RESOURCE_SYNC_MEMBERS(Kind, Kinds, T)                                                              \
  T* Load##Kind##Sync(const std::string& abName, const std::string& assetName) {                           \
    return LoadAssetSync<T>(abName, assetName);                                                            \
  }                                                                                                        \
  T* Load##Kind##SyncFromBundle(const std::string& abName, const std::string& assetName) {                 \
    return LoadAssetSyncFromBundle<T>(abName, assetName);                                                  \
  }                                                                                                        \
  std::optional<std::vector<T*>> Load##Kinds##Sync(const std::string& abName,                              \
                                                   const std::vector<std::string>& assetNames) {           \
    return LoadAssetsSync<T>(abName, assetNames);                                                          \
  }                                                                                                        \
  std::optional<std::vector<T*>> Load##Kinds##SyncFromBundle(const std::string& abName,                    \
                                                             const std::vector<std::string>& assetNames) { \
    return LoadAssetsSyncFromBundle<T>(abName, assetNames);                                                \
  }
#define RESOURCE_ASYNC_MEMBERS(Kind, Kinds, T)                                                                     \
  void Load##Kind##Async(const std::string& abName, const std::string& assetName, ScriptCallback func) {           \
    IssueOne<T>(abName, assetName, true, std::move(func), {});                                                     \
  }                                                                                                                \
  void Load##Kind##AsyncFromBundle(const std::string& abName, const std::string& assetName, ScriptCallback func) { \
    IssueOne<T>(abName, assetName, false, std::move(func), {});                                                    \
  }                                                                                                                \
  void Load##Kinds##Async(const std::string& abName, const std::vector<std::string>& assetNames,                   \
                          ScriptCallback func) {                                                                   \
    IssueMany<T>(abName, assetNames, true, std::move(func), {});                                                   \
  }                                                                                                                \
  void Load##Kinds##AsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,         \
                                    ScriptCallback func) {                                                         \
    IssueMany<T>(abName, assetNames, false, std::move(func), {});                                                  \
  }
  RESOURCE_KINDS(RESOURCE_SYNC_MEMBERS)
  RESOURCE_ASYNC_KINDS(RESOURCE_ASYNC_MEMBERS)
#undef RESOURCE_SYNC_MEMBERS
#undef RESOURCE_ASYNC_MEMBERS

  // Preloads and pins the primary bundles, warms up the shader variant
  // collection "Variants" of the first one, then calls func with no argument.
  void InitPrimaryBundles(const std::vector<std::string>& abNames, ScriptCallback func);
  // Unloads one loaded asset; "unload failed, obj is null" for none.
  void UnloadAsset(engine::Object* obj);

  // ---- In-process generic loads ----

  template <class T>
  T* LoadAssetSync(const std::string& abName, const std::string& assetName) {
    std::string storage;
    return LoadAssetDirect<T>(Diagnosed(abName, assetName, storage), assetName, true);
  }
  template <class T>
  T* LoadAssetSyncFromBundle(const std::string& abName, const std::string& assetName) {
    std::string storage;
    return LoadAssetDirect<T>(Diagnosed(abName, assetName, storage), assetName, false);
  }
  template <class T>
  std::optional<std::vector<T*>> LoadAssetsSync(const std::string& abName, const std::vector<std::string>& assetNames) {
    std::string storage;
    return LoadAssetsDirect<T>(Diagnosed(abName, assetNames, storage), assetNames, true);
  }
  template <class T>
  std::optional<std::vector<T*>> LoadAssetsSyncFromBundle(const std::string& abName,
                                                          const std::vector<std::string>& assetNames) {
    std::string storage;
    return LoadAssetsDirect<T>(Diagnosed(abName, assetNames, storage), assetNames, false);
  }
  // action receives the asset (AssetResult::As<T>) or, for the list forms, the
  // array (AssetResult::ArrayOf<T>); it is never called for a refused request.
  template <class T>
  void LoadAssetAsync(const std::string& abName, const std::string& assetName, AssetAction action) {
    IssueOne<T>(abName, assetName, true, {}, std::move(action));
  }
  template <class T>
  void LoadAssetAsyncFromBundle(const std::string& abName, const std::string& assetName, AssetAction action) {
    IssueOne<T>(abName, assetName, false, {}, std::move(action));
  }
  template <class T>
  void LoadAssetsAsync(const std::string& abName, const std::vector<std::string>& assetNames, AssetAction action) {
    IssueMany<T>(abName, assetNames, true, {}, std::move(action));
  }
  template <class T>
  void LoadAssetsAsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,
                                 AssetAction action) {
    IssueMany<T>(abName, assetNames, false, {}, std::move(action));
  }

  // ---- Observers (diagnostics and tests) ----

  engine::AssetBundleManifest* Manifest() const { return _registry.Manifest(); }
  bool LoadsFromDataDirectory(std::string_view abName) const { return _registry.LoadsFromDataDirectory(abName); }
  bool IsPrimary(std::string_view abName) const { return _registry.IsPrimary(abName); }
  bool IsProgressing(std::string_view abName) const { return _registry.IsProgressing(abName); }
  bool HasLoadRequests(std::string_view abName) const { return _requests.HasLoadRequests(abName); }
  size_t PendingRequestCount(std::string_view abName) const { return _requests.PendingRequestCount(abName); }
  // The entry, fully loaded or not; null when none.
  AssetBundleInfo* FindEntry(std::string_view abName) { return _registry.FindEntry(abName); }
  bool HasCachedDependencies(std::string_view abName) const { return _registry.HasCachedDependencies(abName); }
  size_t LoadedBundleCount() const { return _registry.LoadedBundleCount(); }

 protected:
  void OnDestroy() override;

 private:
  // Validates like DiagnoseAsset; the extended name is abName itself when it
  // carries ".assetbundle" already, else written to storage, so a load with a
  // full name copies nothing.
  static std::string_view Diagnosed(std::string_view abName, std::string_view assetName, std::string& storage);
  static std::string_view Diagnosed(std::string_view abName, const std::vector<std::string>& assetNames,
                                    std::string& storage);
  static std::string_view Extended(std::string_view abName, std::string& storage);
  static void LogError(std::string line);

  template <class T>
  T* LoadAssetDirect(std::string_view abName, const std::string& assetName, bool reference) {
    AssetBundleInfo* entry = _registry.LoadAssetBundleDirect(abName, reference);
    if (!entry) {
      LogError("LoadAssetDirect failed, abName:" + std::string(abName));
      return nullptr;
    }
    return entry->LoadAsset<T>(assetName);
  }
  template <class T>
  std::optional<std::vector<T*>> LoadAssetsDirect(std::string_view abName, const std::vector<std::string>& assetNames,
                                                  bool reference) {
    AssetBundleInfo* entry = _registry.LoadAssetBundleDirect(abName, reference);
    if (!entry) {
      LogError("LoadAssetsDirect failed, abName:" + std::string(abName));
      return std::nullopt;
    }
    std::vector<T*> out(assetNames.size(), nullptr);
    for (size_t i = 0; i < assetNames.size(); ++i) out[i] = entry->LoadAsset<T>(assetNames[i]);
    return out;
  }
  template <class T>
  bool IssueOne(const std::string& abName, const std::string& assetName, bool reference, ScriptCallback func,
                AssetAction action) {
    std::string storage;
    std::string_view name = Diagnosed(abName, assetName, storage);
    return _requests.LoadAssetAsync<T>(name, assetName, nullptr, reference, std::move(func), std::move(action));
  }
  template <class T>
  bool IssueMany(const std::string& abName, const std::vector<std::string>& assetNames, bool reference,
                 ScriptCallback func, AssetAction action) {
    std::string storage;
    std::string_view name = Diagnosed(abName, assetNames, storage);
    return _requests.LoadAssetAsync<T>(name, {}, &assetNames, reference, std::move(func), std::move(action));
  }
  engine::Routine OnInitPrimaryBundles(std::vector<std::string> abNames, ScriptCallback func);

  BundleRegistry _registry;
  LoadRequestQueue _requests;
};

inline ResourceManager* Base::ResManager() { return Cached(res_, ManagerName::Resource); }

}  // namespace LuaFramework
