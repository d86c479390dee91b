#pragma once
// ResourceManager (registered as "ResourceManager"): the bundle registry and
// the asset loading interface. The only way the system loads an asset from a
// bundle.
//
// Registry. Bundles are named by their file name below the resource root
// ("ui/login.assetbundle"); the manifest bundle is registered under the
// platform directory name ("Android") without extension. A bundle is read from
// the data directory when its name is in the retarget set (the files the
// resource update put there), else from the package content directory. Every
// open bundle carries a list of uses: a use of X appends X to the list of X and
// of every bundle X depends on; a release removes one X from each of them, and a
// bundle closes when its list empties, unless it is primary or has requests
// waiting (or is a dependency of a bundle with requests waiting: such a
// dependency is kept like the bundle itself, so a fetch in flight never loses a
// dependency that was open when the fetch began). A bundle is fully loaded
// when it and all its cached dependencies are registered.
//
// Loading. Names are validated first (std::invalid_argument with the texts in
// DiagnoseAsset); ".assetbundle" is appended when missing. Synchronous loads
// open the bundle and its dependencies from disk. Asynchronous requests queue
// per bundle; one routine per bundle fetches what is missing (through the
// bundle cache by content hash) and serves the queue in arrival order, one
// asset at a time, and each request calls back at most once. A referencing
// asynchronous request (no "FromBundle") is accepted only while its bundle is
// not yet fully loaded; a "FromBundle" one only once it is. A refused request
// never calls back; its script function is released uncalled. Request records
// and queues are recycled through process-wide pools, so once they are warm no
// record or queue is allocated per request.
//
// Choices where the contract leaves room:
//  - Loads before Initialize or after the manifest failed to load are refused:
//    synchronous loads log "LoadAssetBundleDirect failed, no manifest:" + name
//    (then the usual "LoadAssetDirect failed, abName:" line) and return nothing;
//    asynchronous ones log "LoadAssetAsync failed, no manifest:" + name and
//    release their script function uncalled. Releases then find nothing open.
//  - A second Initialize reads the retarget set again and keeps the manifest it
//    holds; only when it holds none (the first attempt failed) does it open the
//    manifest bundle again.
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

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/StringMap.h"
#include "engine/core/TypeName.h"
#include "engine/media/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"
#include "game/resources/AssetResult.h"
#include "game/resources/ScriptCallback.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LuaFramework {

class ResourceManager : public Manager {
  ENGINE_TYPE(ResourceManager)

  template <class V>
  using NameMap = engine::StringMap<V>;
  using NameSet = engine::StringSet;

 public:
  // In-process callback: receives the request's one result.
  using AssetAction = std::function<void(const AssetResult&)>;

  // One registered bundle: its engine bundle (absent when the open failed, and
  // after Unload) and its list of uses.
  class AssetBundleInfo {
   public:
    // names interns the names the list holds, so recording a use allocates
    // nothing once the list has grown; it must outlive the entry.
    AssetBundleInfo(engine::AssetBundle* bundle, NameSet* names);

    void RefIncrease(std::string_view name);
    // Removes the first entry equal to name; nothing when there is none.
    void RefDecrease(std::string_view name);
    bool IsUnused() const { return _references.empty(); }
    // The list in order, as names.
    std::vector<std::string> references() const;
    size_t referenceCount() const { return _references.size(); }

    engine::AssetBundle* bundle() const { return _bundle.get(); }
    // The named asset of kind T, synchronously; null when absent, and null with
    // "LoadAsset Exception, invalid bundle. -> <name>" logged when the bundle is.
    template <class T>
    T* LoadAsset(const std::string& assetName) {
      if (!_bundle) return InvalidBundle<T>(assetName);
      return _bundle->LoadAsset<T>(assetName);
    }
    // Every asset of kind T; nothing with "LoadAllAssets Exception, invalid bundle".
    template <class T>
    std::optional<std::vector<T*>> LoadAllAssets() {
      if (!_bundle) return InvalidBundleAll<T>();
      return _bundle->LoadAllAssets<T>();
    }
    // Starts loading the named object of any kind; null (logged) without a bundle.
    std::unique_ptr<engine::AssetLoadOperation> LoadAssetAsync(const std::string& assetName);
    // Closes the engine bundle (destroying its objects when force) and forgets it.
    void Unload(bool force);

   private:
    template <class T>
    static T* InvalidBundle(const std::string& assetName) {
      LogInvalid("LoadAsset Exception, invalid bundle. -> " + assetName);
      return nullptr;
    }
    template <class T>
    static std::optional<std::vector<T*>> InvalidBundleAll() {
      LogInvalid("LoadAllAssets Exception, invalid bundle");
      return std::nullopt;
    }
    static void LogInvalid(std::string line);

    engine::Ref<engine::AssetBundle> _bundle;
    std::vector<const std::string*> _references;
    NameSet* names_;
  };

  // One waiting asynchronous request. Reset overwrites every field; Callback
  // calls the script function (then releases it) and the action, each at most once.
  class LoadAssetRequest {
   public:
    std::string AssetName;                // empty for a list request
    std::vector<std::string> AssetNames;  // empty for a single request
    bool Reference = false;

    // assetNames null for a single request. Strings keep their capacity, so a
    // recycled record takes new names without allocating.
    void Reset(const std::string& assetName, const std::vector<std::string>* assetNames, bool refrence,
               ScriptCallback luaFunction, AssetAction action);
    void Callback(const AssetResult& asset);
    // Releases the script function uncalled and forgets the action: for a
    // record that goes back to the pool without being served.
    void Drop();
    bool hasScriptFunction() const { return _luaFunc.IsLive(); }

   private:
    ScriptCallback _luaFunc;
    AssetAction _action;
  };

  // A process-wide free list per pooled type: Get takes the last one put back
  // (or makes one), Put appends. Never shrinks.
  template <class T>
  class Pool {
   public:
    static std::vector<std::unique_ptr<T>>& List() {
      static std::vector<std::unique_ptr<T>> list;
      return list;
    }
    static std::unique_ptr<T> Get() {
      auto& list = List();
      if (list.empty()) return std::make_unique<T>();
      std::unique_ptr<T> t = std::move(list.back());
      list.pop_back();
      return t;
    }
    static void Put(std::unique_ptr<T> t) { List().push_back(std::move(t)); }
  };

  // FIFO of request records on a ring that keeps its capacity, so a recycled
  // queue takes as many requests as it ever held without allocating.
  class RequestQueue {
   public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void Enqueue(std::unique_ptr<LoadAssetRequest> request);
    std::unique_ptr<LoadAssetRequest> Dequeue();

   private:
    std::vector<std::unique_ptr<LoadAssetRequest>> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
  };

  ResourceManager();
  ~ResourceManager() override;

  // ---- Registry ----

  // Reads the retarget set and opens the manifest bundle. Call once the resource
  // update is over, before any load.
  void Initialize();
  // Opens the manifest bundle, registers it, and returns its manifest; null with
  // "AssetBundleManifest Load failed,\n<cause>" logged.
  engine::AssetBundleManifest* LoadManifestDirect();

  std::string GetAssetPath(std::string_view abName) const;
  std::string GetAssetUri(std::string_view abName) const;
  // Every bundle abName depends on, in the manifest's order; computed once and
  // cached (empty, uncached, without a manifest).
  const std::vector<std::string>& GetAllDependencies(const std::string& abName);
  // The entry when the bundle is fully loaded, else null.
  AssetBundleInfo* GetLoadedAssetBundle(std::string_view abName);
  // Opens the bundle and its dependencies from disk when needed; records a use
  // when reference. Null when refused or when a file failed.
  AssetBundleInfo* LoadAssetBundleDirect(const std::string& abName, bool reference);
  void IncreaseLoadedAssetBundleRef(const std::string& abName);
  // Fetches the bundle and its missing dependencies, one after another.
  engine::Routine OnLoadAssetBundle(std::string abName);
  // Releases one use; abName may omit ".assetbundle".
  void UnloadAssetBundle(std::string abName);
  void UnloadAssetBundle(std::string abName, bool force);

  // ---- Script-facing loads ----
  // Names arrive as strings; an absent script name binds as "" and an absent list
  // as an empty one (both rejected by the validation). Lists come back as one
  // element per name, empty where the asset is missing; nothing when the bundle
  // could not be had.

  engine::Prefab* LoadGameObjectSync(const std::string& abName, const std::string& assetName);
  engine::Prefab* LoadGameObjectSyncFromBundle(const std::string& abName, const std::string& assetName);
  std::optional<std::vector<engine::Prefab*>> LoadGameObjectsSync(const std::string& abName,
                                                                  const std::vector<std::string>& assetNames);
  std::optional<std::vector<engine::Prefab*>> LoadGameObjectsSyncFromBundle(const std::string& abName,
                                                                            const std::vector<std::string>& assetNames);
  void LoadGameObjectAsync(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadGameObjectAsyncFromBundle(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadGameObjectsAsync(const std::string& abName, const std::vector<std::string>& assetNames, ScriptCallback func);
  void LoadGameObjectsAsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,
                                      ScriptCallback func);

  engine::AudioClip* LoadAudioClipSync(const std::string& abName, const std::string& assetName);
  engine::AudioClip* LoadAudioClipSyncFromBundle(const std::string& abName, const std::string& assetName);
  std::optional<std::vector<engine::AudioClip*>> LoadAudioClipsSync(const std::string& abName,
                                                                    const std::vector<std::string>& assetNames);
  std::optional<std::vector<engine::AudioClip*>> LoadAudioClipsSyncFromBundle(
      const std::string& abName, const std::vector<std::string>& assetNames);
  void LoadAudioClipAsync(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadAudioClipAsyncFromBundle(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadAudioClipsAsync(const std::string& abName, const std::vector<std::string>& assetNames, ScriptCallback func);
  void LoadAudioClipsAsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,
                                     ScriptCallback func);

  engine::Sprite* LoadSpriteSync(const std::string& abName, const std::string& assetName);
  engine::Sprite* LoadSpriteSyncFromBundle(const std::string& abName, const std::string& assetName);
  std::optional<std::vector<engine::Sprite*>> LoadSpritesSync(const std::string& abName,
                                                              const std::vector<std::string>& assetNames);
  std::optional<std::vector<engine::Sprite*>> LoadSpritesSyncFromBundle(const std::string& abName,
                                                                        const std::vector<std::string>& assetNames);
  void LoadSpriteAsync(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadSpriteAsyncFromBundle(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadSpritesAsync(const std::string& abName, const std::vector<std::string>& assetNames, ScriptCallback func);
  void LoadSpritesAsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,
                                  ScriptCallback func);

  engine::Texture* LoadTextureSync(const std::string& abName, const std::string& assetName);
  engine::Texture* LoadTextureSyncFromBundle(const std::string& abName, const std::string& assetName);
  std::optional<std::vector<engine::Texture*>> LoadTexturesSync(const std::string& abName,
                                                                const std::vector<std::string>& assetNames);
  std::optional<std::vector<engine::Texture*>> LoadTexturesSyncFromBundle(const std::string& abName,
                                                                          const std::vector<std::string>& assetNames);
  void LoadTextureAsync(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadTextureAsyncFromBundle(const std::string& abName, const std::string& assetName, ScriptCallback func);
  void LoadTexturesAsync(const std::string& abName, const std::vector<std::string>& assetNames, ScriptCallback func);
  void LoadTexturesAsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,
                                   ScriptCallback func);

  engine::Material* LoadMaterialSync(const std::string& abName, const std::string& assetName);
  engine::Material* LoadMaterialSyncFromBundle(const std::string& abName, const std::string& assetName);
  std::optional<std::vector<engine::Material*>> LoadMaterialsSync(const std::string& abName,
                                                                  const std::vector<std::string>& assetNames);
  std::optional<std::vector<engine::Material*>> LoadMaterialsSyncFromBundle(const std::string& abName,
                                                                            const std::vector<std::string>& assetNames);

  engine::Shader* LoadShaderSync(const std::string& abName, const std::string& assetName);
  engine::Shader* LoadShaderSyncFromBundle(const std::string& abName, const std::string& assetName);
  std::optional<std::vector<engine::Shader*>> LoadShadersSync(const std::string& abName,
                                                              const std::vector<std::string>& assetNames);
  std::optional<std::vector<engine::Shader*>> LoadShadersSyncFromBundle(const std::string& abName,
                                                                        const std::vector<std::string>& assetNames);

  // Preloads and pins the primary bundles, warms up the shader variant
  // collection "Variants" of the first one, then calls func with no argument.
  void InitPrimaryBundles(const std::vector<std::string>& abNames, ScriptCallback func);
  // Unloads one loaded asset; "unload failed, obj is null" for none.
  void UnloadAsset(engine::Object* obj);

  // ---- In-process generic loads ----

  template <class T>
  T* LoadAssetSync(const std::string& abName, const std::string& assetName) {
    return LoadAssetDirect<T>(DiagnoseAsset(abName, assetName), assetName, true);
  }
  template <class T>
  T* LoadAssetSyncFromBundle(const std::string& abName, const std::string& assetName) {
    return LoadAssetDirect<T>(DiagnoseAsset(abName, assetName), assetName, false);
  }
  template <class T>
  std::optional<std::vector<T*>> LoadAssetsSync(const std::string& abName, const std::vector<std::string>& assetNames) {
    return LoadAssetsDirect<T>(DiagnoseAssets(abName, assetNames), assetNames, true);
  }
  template <class T>
  std::optional<std::vector<T*>> LoadAssetsSyncFromBundle(const std::string& abName,
                                                          const std::vector<std::string>& assetNames) {
    return LoadAssetsDirect<T>(DiagnoseAssets(abName, assetNames), assetNames, false);
  }
  // action receives the asset (AssetResult::As<T>) or, for the list forms, the
  // array (AssetResult::ArrayOf<T>); it is never called for a refused request.
  template <class T>
  void LoadAssetAsync(const std::string& abName, const std::string& assetName, AssetAction action) {
    LoadAssetAsync<T>(DiagnoseAsset(abName, assetName), assetName, nullptr, true, {}, std::move(action));
  }
  template <class T>
  void LoadAssetAsyncFromBundle(const std::string& abName, const std::string& assetName, AssetAction action) {
    LoadAssetAsync<T>(DiagnoseAsset(abName, assetName), assetName, nullptr, false, {}, std::move(action));
  }
  template <class T>
  void LoadAssetsAsync(const std::string& abName, const std::vector<std::string>& assetNames, AssetAction action) {
    LoadAssetAsync<T>(DiagnoseAssets(abName, assetNames), {}, &assetNames, true, {}, std::move(action));
  }
  template <class T>
  void LoadAssetsAsyncFromBundle(const std::string& abName, const std::vector<std::string>& assetNames,
                                 AssetAction action) {
    LoadAssetAsync<T>(DiagnoseAssets(abName, assetNames), {}, &assetNames, false, {}, std::move(action));
  }

  // ---- Observers (diagnostics and tests) ----

  engine::AssetBundleManifest* manifest() const { return _assetBundleManifest.get(); }
  bool IsRetargeted(std::string_view abName) const { return _retarget.count(abName) != 0; }
  bool IsPrimary(std::string_view abName) const { return _primaryBundles.count(abName) != 0; }
  bool IsProgressing(std::string_view abName) const { return _progressing.count(abName) != 0; }
  bool HasLoadRequests(std::string_view abName) const { return _loadRequests.count(abName) != 0; }
  size_t PendingRequestCount(std::string_view abName) const;
  // The entry, fully loaded or not; null when none.
  AssetBundleInfo* FindEntry(std::string_view abName);
  bool HasCachedDependencies(std::string_view abName) const { return _dependencies.count(abName) != 0; }
  size_t loadedBundleCount() const { return _loadedAssetBundles.size(); }

 protected:
  void OnDestroy() override;

 private:
  // Validates the names (std::invalid_argument) and returns abName with
  // ".assetbundle". The returned name lives in a buffer reused by the next call.
  const std::string& DiagnoseAsset(const std::string& abName, const std::string& assetName);
  const std::string& DiagnoseAssets(const std::string& abName, const std::vector<std::string>& assetNames);
  const std::string& Extend(const std::string& abName);

  bool LoadAssetBundleDependenciesDirect(const std::string& abName);
  void LoadAssetBundleFromFileDirect(const std::string& abName);
  engine::Routine OnLoadAssetBundleFromCache(std::string abName);
  void UnloadAssetBundleDirect(const std::string& abName, bool force);
  void UnloadDependenciesDirect(const std::string& abName, bool force);
  bool UnloadAssetBundleInternal(const std::string& abName, const std::string& refName, bool force);
  // Held by the routine serving a bundle for its whole life, however it ends
  // (served, failed, abandoned with its host): keeps the bundle's dependencies
  // from closing while it is fetched and served (their releases are deferred),
  // and on an abandoned routine drops the requests it did not serve.
  class ServingScope {
   public:
    ServingScope(ResourceManager& owner, const std::string& abName, bool fetching);
    ~ServingScope();
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;
    // Ends the pin: dependencies whose last use went meanwhile close now.
    void EndPin();
    const std::string& bundleName() const { return _abName; }
    const std::vector<std::string>& dependencies() const { return _dependencies; }

   private:
    engine::Ref<ResourceManager> _owner;
    const std::string& _abName;
    const RequestQueue* _queue;
    std::vector<std::string> _dependencies;
    bool _pinned = true;
  };
  // The bundle whose serving routine keeps abName open, or null.
  const std::string* PinningDependent(std::string_view abName) const;
  // Closes abName when nothing keeps it: no use, not primary, no requests, no pin.
  void CloseIfUnused(const std::string& abName);
  AssetBundleInfo& Register(const std::string& abName, engine::AssetBundle* bundle);
  bool HasManifest(const char* operation, const std::string& abName) const;

  template <class T>
  T* LoadAssetDirect(const std::string& abName, const std::string& assetName, bool reference);
  template <class T>
  std::optional<std::vector<T*>> LoadAssetsDirect(const std::string& abName, const std::vector<std::string>& assetNames,
                                                  bool reference);
  // The asynchronous core; false when the request was refused at issue.
  template <class T>
  bool LoadAssetAsync(const std::string& abName, const std::string& assetName,
                      const std::vector<std::string>* assetNames, bool reference, ScriptCallback func,
                      AssetAction action);
  template <class T>
  engine::Routine OnLoadAsset(std::string abName, AssetBundleInfo* bundleInfo);
  // Calls back every request of a bundle that could not be had (broken bundle).
  void FailRequests(const std::string& abName);
  // Takes queue out of the table when it is still abName's entry; null otherwise.
  std::unique_ptr<RequestQueue> TakeQueue(const std::string& abName, const RequestQueue* queue);
  // Calls the request back; an exception from the callback is logged and does
  // not stop the routine serving the other requests.
  void CallBack(LoadAssetRequest& request, const AssetResult& result, const std::string& abName);
  engine::Routine OnInitPrimaryBundles(std::vector<std::string> abNames, ScriptCallback func);

  NameSet _retarget;
  NameSet _primaryBundles;
  engine::Ref<engine::AssetBundleManifest> _assetBundleManifest;  // an asset of the manifest bundle
  NameMap<std::vector<std::string>> _dependencies;
  NameSet _progressing;
  NameMap<AssetBundleInfo> _loadedAssetBundles;
  NameMap<std::unique_ptr<RequestQueue>> _loadRequests;

  std::vector<const ServingScope*> _servings;  // routines serving a bundle, in start order
  NameSet referenceNames_;                     // interned names of the use lists; only grows
  std::string nameBuffer_;
  static const std::vector<std::string> kNoDependencies;
};

// ---- Template definitions ----

namespace resource_detail {
template <class T>
constexpr std::string_view KindName() {
  if constexpr (requires { T::StaticTypeName(); })
    return T::StaticTypeName();
  else
    return "Object";
}
void LogError(std::string line);
}  // namespace resource_detail

template <class T>
T* ResourceManager::LoadAssetDirect(const std::string& abName, const std::string& assetName, bool reference) {
  AssetBundleInfo* entry = LoadAssetBundleDirect(abName, reference);
  if (!entry) {
    resource_detail::LogError("LoadAssetDirect failed, abName:" + abName);
    return nullptr;
  }
  return entry->LoadAsset<T>(assetName);
}

template <class T>
std::optional<std::vector<T*>> ResourceManager::LoadAssetsDirect(const std::string& abName,
                                                                 const std::vector<std::string>& assetNames,
                                                                 bool reference) {
  AssetBundleInfo* entry = LoadAssetBundleDirect(abName, reference);
  if (!entry) {
    resource_detail::LogError("LoadAssetsDirect failed, abName:" + abName);
    return std::nullopt;
  }
  std::vector<T*> out(assetNames.size(), nullptr);
  for (size_t i = 0; i < assetNames.size(); ++i) out[i] = entry->LoadAsset<T>(assetNames[i]);
  return out;
}

template <class T>
bool ResourceManager::LoadAssetAsync(const std::string& abName, const std::string& assetName,
                                     const std::vector<std::string>* assetNames, bool reference, ScriptCallback func,
                                     AssetAction action) {
  if (!HasManifest("LoadAssetAsync", abName)) return false;  // func goes uncalled
  AssetBundleInfo* bundleInfo = GetLoadedAssetBundle(abName);
  if (!bundleInfo && !reference) {
    resource_detail::LogError("LoadAssetAsync 资源加载错误，未完全加载的资源必须强制增加引用:" + abName);
    return false;
  }
  if (bundleInfo && reference) {
    resource_detail::LogError("LoadAssetAsync 资源加载错误，完成加载的资源不能再增加引用:" + abName);
    return false;
  }
  std::unique_ptr<LoadAssetRequest> request = Pool<LoadAssetRequest>::Get();
  request->Reset(assetName, assetNames, reference, std::move(func), std::move(action));
  if (auto it = _loadRequests.find(abName); it != _loadRequests.end()) {
    it->second->Enqueue(std::move(request));
    return true;
  }
  std::unique_ptr<RequestQueue> queue = Pool<RequestQueue>::Get();
  queue->Enqueue(std::move(request));
  // abName may be the validation buffer, which the routine's callbacks reuse:
  // the routine gets its own copy and abName is not read after it starts.
  std::string name(abName);
  _loadRequests.emplace(name, std::move(queue));
  StartRoutine(OnLoadAsset<T>(std::move(name), bundleInfo));
  return true;
}

template <class T>
engine::Routine ResourceManager::OnLoadAsset(std::string abName, AssetBundleInfo* bundleInfo) {
  ServingScope scope(*this, abName, bundleInfo == nullptr);
  if (!bundleInfo) {
    co_await OnLoadAssetBundle(abName);
    bundleInfo = GetLoadedAssetBundle(abName);
  }
  if (!bundleInfo) {
    resource_detail::LogError("OnLoadAsset failed, broken bundle:" + abName);
    // The fetch is over: dependencies kept only for it close before the failed
    // requests record their uses, which could never be released.
    scope.EndPin();
    FailRequests(abName);
    co_return;
  }
  auto found = _loadRequests.find(abName);
  if (found == _loadRequests.end()) {
    resource_detail::LogError("OnLoadAsset failed, not found requests by key:" + abName);
    co_return;
  }
  // The entry cannot close while its queue is in the table, so bundleInfo stays
  // valid across the waits below.
  RequestQueue* queue = found->second.get();
  std::unique_ptr<RequestQueue> drained;
  std::vector<engine::Ref<engine::Object>> loaded;  // reused by every list request
  std::vector<engine::Object*> items;
  while (!queue->empty()) {
    std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
    if (request->Reference) IncreaseLoadedAssetBundleRef(abName);
    engine::Ref<engine::Object> single;
    bool list = false;
    if (!request->AssetName.empty()) {
      if (auto op = bundleInfo->LoadAssetAsync(request->AssetName)) {
        co_await *op;
        single = engine::Ref<engine::Object>(dynamic_cast<T*>(op->asset()));
      }
    } else if (!request->AssetNames.empty()) {
      list = true;
      loaded.clear();
      for (const std::string& name : request->AssetNames) {
        engine::Object* asset = nullptr;
        if (auto op = bundleInfo->LoadAssetAsync(name)) {
          co_await *op;
          asset = dynamic_cast<T*>(op->asset());
        }
        loaded.emplace_back(asset);
      }
    } else {
      resource_detail::LogError("OnLoadAsset failed, invalid request :" + abName);
      request->Drop();
      Pool<LoadAssetRequest>::Put(std::move(request));
      continue;
    }
    // Out of the table before the last callback, so a callback that asks the
    // same bundle again starts a fresh queue and routine.
    if (queue->empty()) drained = TakeQueue(abName, queue);
    if (list) {
      items.clear();
      for (const auto& r : loaded) items.push_back(r.get());
      CallBack(*request, AssetResult::Array(items, resource_detail::KindName<T>()), abName);
    } else {
      CallBack(*request, AssetResult::Single(single.get(), resource_detail::KindName<T>()), abName);
    }
    Pool<LoadAssetRequest>::Put(std::move(request));
  }
  if (!drained) drained = TakeQueue(abName, queue);
  if (drained) Pool<RequestQueue>::Put(std::move(drained));
}

inline ResourceManager* Base::ResManager() { return Cached(res_, ManagerName::Resource); }

}  // namespace LuaFramework
