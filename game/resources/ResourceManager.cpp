#include "game/resources/ResourceManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/BundleWebRequest.h"
#include "engine/assets/ShaderVariantCollection.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace LuaFramework {

using engine::Log;

const std::vector<std::string> ResourceManager::kNoDependencies;

void resource_detail::LogError(std::string line) { Log::Error(std::move(line)); }

// ---- AssetBundleInfo ----

ResourceManager::AssetBundleInfo::AssetBundleInfo(engine::AssetBundle* bundle, NameSet* names)
    : _bundle(bundle), names_(names) {}

void ResourceManager::AssetBundleInfo::RefIncrease(std::string_view name) {
  auto it = names_->find(name);
  if (it == names_->end()) it = names_->emplace(name).first;
  _references.push_back(&*it);
}

void ResourceManager::AssetBundleInfo::RefDecrease(std::string_view name) {
  for (auto it = _references.begin(); it != _references.end(); ++it) {
    if (**it == name) {
      _references.erase(it);
      return;
    }
  }
}

std::vector<std::string> ResourceManager::AssetBundleInfo::references() const {
  std::vector<std::string> out;
  out.reserve(_references.size());
  for (const std::string* name : _references) out.push_back(*name);
  return out;
}

std::unique_ptr<engine::AssetLoadOperation> ResourceManager::AssetBundleInfo::LoadAssetAsync(
    const std::string& assetName) {
  if (!_bundle) {
    Log::Error("LoadAssetAsync Exception, invalid bundle. -> " + assetName);
    return nullptr;
  }
  return _bundle->LoadAssetAsync(assetName);
}

void ResourceManager::AssetBundleInfo::Unload(bool force) {
  if (engine::AssetBundle* bundle = _bundle.get()) bundle->Unload(force);
  _bundle.reset();
}

void ResourceManager::AssetBundleInfo::LogInvalid(std::string line) { Log::Error(std::move(line)); }

// ---- LoadAssetRequest ----

void ResourceManager::LoadAssetRequest::Reset(const std::string& assetName, const std::vector<std::string>* assetNames,
                                              bool refrence, ScriptCallback luaFunction, AssetAction action) {
  AssetName.assign(assetName);
  if (assetNames)
    AssetNames.assign(assetNames->begin(), assetNames->end());
  else
    AssetNames.clear();
  Reference = refrence;
  _luaFunc = std::move(luaFunction);
  _action = std::move(action);
}

void ResourceManager::LoadAssetRequest::Callback(const AssetResult& asset) {
  if (_luaFunc.IsLive()) _luaFunc.Call(asset);
  if (_action) {
    AssetAction action = std::move(_action);
    _action = nullptr;
    action(asset);
  }
}

void ResourceManager::LoadAssetRequest::Drop() {
  _luaFunc.Release();
  _action = nullptr;
}

// ---- RequestQueue ----

void ResourceManager::RequestQueue::Enqueue(std::unique_ptr<LoadAssetRequest> request) {
  if (count_ == ring_.size()) {
    std::vector<std::unique_ptr<LoadAssetRequest>> bigger(ring_.empty() ? 8 : ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
    ring_ = std::move(bigger);
    head_ = 0;
  }
  ring_[(head_ + count_) % ring_.size()] = std::move(request);
  ++count_;
}

std::unique_ptr<ResourceManager::LoadAssetRequest> ResourceManager::RequestQueue::Dequeue() {
  if (count_ == 0) return nullptr;
  std::unique_ptr<LoadAssetRequest> request = std::move(ring_[head_]);
  head_ = (head_ + 1) % ring_.size();
  if (--count_ == 0) head_ = 0;
  return request;
}

// ---- Registry ----

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

void ResourceManager::Initialize() {
  _retarget.clear();
  for (const auto& [name, value] :
       AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey))
    _retarget.insert(name);
  // A second call keeps the manifest it holds: opening the manifest bundle
  // again could only fail and would lose it.
  if (_assetBundleManifest) return;
  if (auto it = _loadedAssetBundles.find(AppConst::SubPath()); it != _loadedAssetBundles.end() && !it->second.bundle())
    _loadedAssetBundles.erase(it);
  _assetBundleManifest = engine::Ref<engine::AssetBundleManifest>(LoadManifestDirect());
}

engine::AssetBundleManifest* ResourceManager::LoadManifestDirect() {
  const std::string& name = AppConst::SubPath();
  if (_loadedAssetBundles.count(name)) {
    Log::Error("AssetBundleManifest Load failed,\nan asset bundle is registered under " + name + " already");
    return nullptr;
  }
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(GetAssetPath(name));
  AssetBundleInfo& info = Register(name, bundle);
  return info.LoadAsset<engine::AssetBundleManifest>(std::string(engine::AssetBundleManifest::kAssetName));
}

std::string ResourceManager::GetAssetPath(std::string_view abName) const {
  std::string path = IsRetargeted(abName) ? AppConst::AppDataPath() : AppConst::AppContentPath();
  path += abName;
  return path;
}

std::string ResourceManager::GetAssetUri(std::string_view abName) const {
  std::string uri = IsRetargeted(abName) ? AppConst::AppDataUrl() : AppConst::AppContentUrl();
  uri += abName;
  return uri;
}

const std::vector<std::string>& ResourceManager::GetAllDependencies(const std::string& abName) {
  if (auto it = _dependencies.find(abName); it != _dependencies.end()) return it->second;
  engine::AssetBundleManifest* manifest = _assetBundleManifest.get();
  if (!manifest) return kNoDependencies;
  return _dependencies.emplace(abName, manifest->GetAllDependencies(abName)).first->second;
}

ResourceManager::AssetBundleInfo* ResourceManager::FindEntry(std::string_view abName) {
  auto it = _loadedAssetBundles.find(abName);
  return it == _loadedAssetBundles.end() ? nullptr : &it->second;
}

ResourceManager::AssetBundleInfo* ResourceManager::GetLoadedAssetBundle(std::string_view abName) {
  AssetBundleInfo* entry = FindEntry(abName);
  if (!entry) return nullptr;
  if (auto deps = _dependencies.find(abName); deps != _dependencies.end()) {
    for (const std::string& dependency : deps->second)
      if (!_loadedAssetBundles.count(dependency)) return nullptr;
  }
  return entry;
}

bool ResourceManager::HasManifest(const char* operation, const std::string& abName) const {
  if (_assetBundleManifest) return true;
  Log::Error(std::string(operation) + " failed, no manifest:" + abName);
  return false;
}

ResourceManager::AssetBundleInfo* ResourceManager::LoadAssetBundleDirect(const std::string& abName, bool reference) {
  if (!HasManifest("LoadAssetBundleDirect", abName)) return nullptr;
  if (AssetBundleInfo* entry = GetLoadedAssetBundle(abName)) {
    if (reference) IncreaseLoadedAssetBundleRef(abName);
    return entry;
  }
  if (!reference) {
    Log::Error("LoadAssetBundleDirect 资源加载错误，未完全加载的资源必须强制增加引用:" + abName);
    return nullptr;
  }
  LoadAssetBundleDependenciesDirect(abName);
  IncreaseLoadedAssetBundleRef(abName);
  return GetLoadedAssetBundle(abName);
}

bool ResourceManager::LoadAssetBundleDependenciesDirect(const std::string& abName) {
  for (const std::string& dependency : GetAllDependencies(abName))
    if (!_loadedAssetBundles.count(dependency)) LoadAssetBundleFromFileDirect(dependency);
  if (!_loadedAssetBundles.count(abName)) LoadAssetBundleFromFileDirect(abName);
  return _loadedAssetBundles.count(abName) != 0;
}

void ResourceManager::LoadAssetBundleFromFileDirect(const std::string& abName) {
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(GetAssetPath(abName));
  if (_loadedAssetBundles.count(abName)) {
    Log::Error("LoadAssetBundleFromFileDirect failed, abName:" + abName +
               "\nan asset bundle is registered under that name already");
    if (bundle) bundle->Unload(true);
    return;
  }
  Register(abName, bundle);
}

ResourceManager::AssetBundleInfo& ResourceManager::Register(const std::string& abName, engine::AssetBundle* bundle) {
  return _loadedAssetBundles.try_emplace(abName, bundle, &referenceNames_).first->second;
}

void ResourceManager::IncreaseLoadedAssetBundleRef(const std::string& abName) {
  if (AssetBundleInfo* entry = FindEntry(abName))
    entry->RefIncrease(abName);
  else
    Log::Error("IncreaseAssetBundleRef Exception, not found AssetBundleInfo:" + abName);
  auto deps = _dependencies.find(abName);
  if (deps == _dependencies.end()) {
    Log::Error("IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependencies:" + abName);
    return;
  }
  for (const std::string& dependency : deps->second) {
    if (AssetBundleInfo* entry = FindEntry(dependency))
      entry->RefIncrease(abName);
    else
      Log::Error("IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependency:" + abName);
  }
}

engine::Routine ResourceManager::OnLoadAssetBundle(std::string abName) {
  // A copy: the cached list may be dropped while the fetches below wait.
  std::vector<std::string> deps = GetAllDependencies(abName);
  for (const std::string& dependency : deps)
    if (!_loadedAssetBundles.count(dependency)) co_await OnLoadAssetBundleFromCache(dependency);
  if (!_loadedAssetBundles.count(abName)) co_await OnLoadAssetBundleFromCache(abName);
}

engine::Routine ResourceManager::OnLoadAssetBundleFromCache(std::string abName) {
  if (_progressing.count(abName)) {
    while (_progressing.count(abName)) co_await engine::NextFrame();
    co_return;
  }
  std::string url = GetAssetUri(abName);
  engine::Hash128 hash;
  if (engine::AssetBundleManifest* manifest = _assetBundleManifest.get()) hash = manifest->GetAssetBundleHash(abName);
  // Destroying the request, also with an abandoned routine, cancels it.
  std::unique_ptr<engine::BundleWebRequest> request = engine::BundleWebRequest::Get(url, hash, 0);
  _progressing.insert(abName);
  // A routine abandoned while it waits (its host deactivated) must not leave the
  // name behind: every later fetch of the bundle would wait for it forever.
  struct ProgressMark {
    engine::Ref<ResourceManager> owner;
    std::string name;
    ~ProgressMark() {
      if (ResourceManager* m = owner.get()) m->_progressing.erase(name);
    }
  } mark{engine::Ref<ResourceManager>(this), abName};
  co_await request->Send();

  engine::Ref<engine::AssetBundle> bundle;
  if (request->isHttpError() || request->isNetworkError())
    Log::Error("OnLoadAssetBundleFromCache Exception: url:" + url + "\n" + request->error());
  else if (request->isDone())
    bundle = request->TakeBundle();
  request->Dispose();
  _progressing.erase(abName);
  if (!bundle) co_return;
  if (_loadedAssetBundles.count(abName)) {
    Log::Error("OnLoadAssetBundleFromCache Exception, bundle is loaded, can't add to _loadedAssetBundles" + abName);
    bundle->Unload(true);  // nobody may hold a bundle the registry does not know
    co_return;
  }
  Register(abName, bundle.get());
}

void ResourceManager::UnloadAssetBundle(std::string abName) { UnloadAssetBundle(std::move(abName), false); }

void ResourceManager::UnloadAssetBundle(std::string abName, bool force) {
  if (!engine::fs::EndsWith(abName, AppConst::ExtName)) abName += AppConst::ExtName;
  UnloadAssetBundleDirect(abName, force);
}

void ResourceManager::UnloadAssetBundleDirect(const std::string& abName, bool force) {
  if (!GetLoadedAssetBundle(abName)) {
    Log::Error("UnloadAssetBundleDirect failed, invalid asset bundle:" + abName);
    return;
  }
  UnloadDependenciesDirect(abName, force);
  if (UnloadAssetBundleInternal(abName, abName, force)) _dependencies.erase(abName);
}

void ResourceManager::UnloadDependenciesDirect(const std::string& abName, bool force) {
  auto deps = _dependencies.find(abName);
  if (deps == _dependencies.end()) return;
  for (const std::string& dependency : deps->second) UnloadAssetBundleInternal(dependency, abName, force);
}

bool ResourceManager::UnloadAssetBundleInternal(const std::string& abName, const std::string& refName, bool force) {
  auto it = _loadedAssetBundles.find(abName);
  if (it == _loadedAssetBundles.end()) {
    Log::Error("UnloadAssetBundleInternal failed, invalid asset bundle :" + abName + " refName:" + refName);
    return false;
  }
  AssetBundleInfo& entry = it->second;
  entry.RefDecrease(refName);
  if (_primaryBundles.count(abName)) return false;
  const std::string remain =
      "UnloadAssetBundleInternal failed, some requests remain to be loaded. abName:" + abName + " refName:" + refName;
  if (_loadRequests.count(abName)) {
    Log::Error(remain);
    return false;
  }
  if (!entry.IsUnused()) return false;
  // A bundle being fetched or served needs its dependencies as much as itself:
  // the close waits for the end of that routine.
  if (const std::string* dependent = PinningDependent(abName)) {
    Log::Warning("UnloadAssetBundleInternal deferred, needed by the fetch of " + *dependent + ". abName:" + abName +
                 " refName:" + refName);
    return false;
  }
  entry.Unload(force);
  _loadedAssetBundles.erase(it);
  return true;
}

const std::string* ResourceManager::PinningDependent(std::string_view abName) const {
  for (const ServingScope* serving : _servings)
    for (const std::string& dependency : serving->dependencies())
      if (dependency == abName) return &serving->bundleName();
  return nullptr;
}

void ResourceManager::CloseIfUnused(const std::string& abName) {
  auto it = _loadedAssetBundles.find(abName);
  if (it == _loadedAssetBundles.end() || !it->second.IsUnused() || IsPrimary(abName) || HasLoadRequests(abName) ||
      PinningDependent(abName))
    return;
  it->second.Unload(false);
  _loadedAssetBundles.erase(it);
}

// ---- ServingScope ----

ResourceManager::ServingScope::ServingScope(ResourceManager& owner, const std::string& abName, bool fetching)
    : _owner(&owner), _abName(abName) {
  auto queue = owner._loadRequests.find(abName);
  _queue = queue == owner._loadRequests.end() ? nullptr : queue->second.get();
  // A fetch caches the list at once anyway; a bundle already loaded is pinned by
  // the list it has, so serving it caches nothing new.
  if (fetching) {
    _dependencies = owner.GetAllDependencies(abName);
  } else if (auto deps = owner._dependencies.find(abName); deps != owner._dependencies.end()) {
    _dependencies = deps->second;
  }
  owner._servings.push_back(this);
}

ResourceManager::ServingScope::~ServingScope() {
  ResourceManager* owner = _owner.get();
  if (!owner) return;
  // Abandoned (the host stopped its routines): the requests left are dropped
  // uncalled, as at teardown, so the bundle takes new requests and releases.
  if (std::unique_ptr<RequestQueue> queue = owner->TakeQueue(_abName, _queue)) {
    while (!queue->empty()) {
      std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
      request->Drop();
      Pool<LoadAssetRequest>::Put(std::move(request));
    }
    Pool<RequestQueue>::Put(std::move(queue));
  }
  EndPin();
}

void ResourceManager::ServingScope::EndPin() {
  ResourceManager* owner = _owner.get();
  if (!_pinned || !owner) return;
  _pinned = false;
  std::erase(owner->_servings, this);
  for (const std::string& dependency : _dependencies) owner->CloseIfUnused(dependency);
}

size_t ResourceManager::PendingRequestCount(std::string_view abName) const {
  auto it = _loadRequests.find(abName);
  return it == _loadRequests.end() || !it->second ? 0 : it->second->size();
}

// ---- Asynchronous serving ----

std::unique_ptr<ResourceManager::RequestQueue> ResourceManager::TakeQueue(const std::string& abName,
                                                                          const RequestQueue* queue) {
  auto it = _loadRequests.find(abName);
  if (it == _loadRequests.end() || it->second.get() != queue) return nullptr;
  std::unique_ptr<RequestQueue> taken = std::move(it->second);
  _loadRequests.erase(it);
  return taken;
}

void ResourceManager::CallBack(LoadAssetRequest& request, const AssetResult& result, const std::string& abName) {
  try {
    request.Callback(result);
  } catch (const std::exception& e) {
    request.Drop();
    Log::Error("OnLoadAsset failed, callback raised:" + abName + "\n" + e.what());
  }
}

void ResourceManager::FailRequests(const std::string& abName) {
  auto it = _loadRequests.find(abName);
  if (it == _loadRequests.end()) {
    Log::Error("OnLoadAsset failed, not found requests by key:" + abName);
    return;
  }
  std::unique_ptr<RequestQueue> queue = std::move(it->second);
  _loadRequests.erase(it);
  while (!queue->empty()) {
    std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
    if (request->Reference) IncreaseLoadedAssetBundleRef(abName);
    if (!request->AssetName.empty() || !request->AssetNames.empty()) {
      CallBack(*request, AssetResult::Nothing(), abName);
    } else {
      Log::Error("OnLoadAsset failed, invalid request :" + abName);
      request->Drop();
    }
    Pool<LoadAssetRequest>::Put(std::move(request));
  }
  Pool<RequestQueue>::Put(std::move(queue));
}

// ---- Names ----

const std::string& ResourceManager::Extend(const std::string& abName) {
  nameBuffer_.assign(abName);
  if (!engine::fs::EndsWith(nameBuffer_, AppConst::ExtName)) nameBuffer_ += AppConst::ExtName;
  return nameBuffer_;
}

const std::string& ResourceManager::DiagnoseAsset(const std::string& abName, const std::string& assetName) {
  if (abName.empty()) throw std::invalid_argument("'abName' is null or empty");
  if (assetName.empty()) throw std::invalid_argument("'assetName' is null or empty");
  return Extend(abName);
}

const std::string& ResourceManager::DiagnoseAssets(const std::string& abName,
                                                   const std::vector<std::string>& assetNames) {
  if (abName.empty()) throw std::invalid_argument("'abName' is null or empty");
  if (assetNames.empty()) throw std::invalid_argument("'assetNames' is either null or invalid length");
  return Extend(abName);
}

// ---- Script-facing family ----

// The eight members of one kind: Load<Kind>Sync, Load<Kind>SyncFromBundle,
// Load<Kinds>Sync, Load<Kinds>SyncFromBundle, then the asynchronous four.
#define RESOURCE_SYNC_LOADS(Kind, Kinds, T)                                                                            \
  T* ResourceManager::Load##Kind##Sync(const std::string& abName, const std::string& assetName) {                      \
    return LoadAssetSync<T>(abName, assetName);                                                                        \
  }                                                                                                                    \
  T* ResourceManager::Load##Kind##SyncFromBundle(const std::string& abName, const std::string& assetName) {            \
    return LoadAssetSyncFromBundle<T>(abName, assetName);                                                              \
  }                                                                                                                    \
  std::optional<std::vector<T*>> ResourceManager::Load##Kinds##Sync(const std::string& abName,                         \
                                                                    const std::vector<std::string>& names) {           \
    return LoadAssetsSync<T>(abName, names);                                                                           \
  }                                                                                                                    \
  std::optional<std::vector<T*>> ResourceManager::Load##Kinds##SyncFromBundle(const std::string& abName,               \
                                                                              const std::vector<std::string>& names) { \
    return LoadAssetsSyncFromBundle<T>(abName, names);                                                                 \
  }

#define RESOURCE_ASYNC_LOADS(Kind, Kinds, T)                                                                           \
  void ResourceManager::Load##Kind##Async(const std::string& abName, const std::string& assetName,                     \
                                          ScriptCallback func) {                                                       \
    LoadAssetAsync<T>(DiagnoseAsset(abName, assetName), assetName, nullptr, true, std::move(func), {});                \
  }                                                                                                                    \
  void ResourceManager::Load##Kind##AsyncFromBundle(const std::string& abName, const std::string& assetName,           \
                                                    ScriptCallback func) {                                             \
    LoadAssetAsync<T>(DiagnoseAsset(abName, assetName), assetName, nullptr, false, std::move(func), {});               \
  }                                                                                                                    \
  void ResourceManager::Load##Kinds##Async(const std::string& abName, const std::vector<std::string>& names,           \
                                           ScriptCallback func) {                                                      \
    LoadAssetAsync<T>(DiagnoseAssets(abName, names), std::string(), &names, true, std::move(func), {});                \
  }                                                                                                                    \
  void ResourceManager::Load##Kinds##AsyncFromBundle(const std::string& abName, const std::vector<std::string>& names, \
                                                     ScriptCallback func) {                                            \
    LoadAssetAsync<T>(DiagnoseAssets(abName, names), std::string(), &names, false, std::move(func), {});               \
  }

RESOURCE_SYNC_LOADS(GameObject, GameObjects, engine::Prefab)
RESOURCE_ASYNC_LOADS(GameObject, GameObjects, engine::Prefab)
RESOURCE_SYNC_LOADS(AudioClip, AudioClips, engine::AudioClip)
RESOURCE_ASYNC_LOADS(AudioClip, AudioClips, engine::AudioClip)
RESOURCE_SYNC_LOADS(Sprite, Sprites, engine::Sprite)
RESOURCE_ASYNC_LOADS(Sprite, Sprites, engine::Sprite)
RESOURCE_SYNC_LOADS(Texture, Textures, engine::Texture)
RESOURCE_ASYNC_LOADS(Texture, Textures, engine::Texture)
RESOURCE_SYNC_LOADS(Material, Materials, engine::Material)
RESOURCE_SYNC_LOADS(Shader, Shaders, engine::Shader)

#undef RESOURCE_SYNC_LOADS
#undef RESOURCE_ASYNC_LOADS

// ---- Primary bundles, single assets, teardown ----

void ResourceManager::InitPrimaryBundles(const std::vector<std::string>& abNames, ScriptCallback func) {
  std::vector<std::string> names;
  names.reserve(abNames.size());
  for (const std::string& name : abNames) names.push_back(DiagnoseAsset(name, "_"));
  if (names.empty()) {
    Log::Warning("InitPrimaryBundles: no primary bundles given");
    _primaryBundles.clear();
    func.Call();
    return;
  }
  StartRoutine(OnInitPrimaryBundles(std::move(names), std::move(func)));
}

engine::Routine ResourceManager::OnInitPrimaryBundles(std::vector<std::string> abNames, ScriptCallback func) {
  // Shared with the callbacks: they outlive this frame if the routine is stopped.
  auto count = std::make_shared<size_t>(0);
  const size_t length = abNames.size();
  const std::string assetName = "_";
  for (size_t i = 0; i < length; ++i) {
    bool issued = LoadAssetAsync<engine::Object>(abNames[i], assetName, nullptr, true, {},
                                                 [count](const AssetResult&) { ++*count; });
    // A refused request never calls back; it is done as far as the preload goes.
    if (!issued) ++*count;
    if (i % 3 == 0) co_await engine::Seconds(0.1f);
  }
  while (*count < length) co_await engine::NextFrame();

  auto* variants = LoadAssetSyncFromBundle<engine::ShaderVariantCollection>(abNames[0], "Variants");
  if (variants && !variants->isWarmedUp()) variants->WarmUp();
  _primaryBundles = NameSet(abNames.begin(), abNames.end());
  func.Call();
}

void ResourceManager::UnloadAsset(engine::Object* obj) {
  if (!obj) {
    Log::Error("unload failed, obj is null");
    return;
  }
  engine::Assets::UnloadAsset(obj);
}

void ResourceManager::OnDestroy() {
  for (auto& [name, queue] : _loadRequests) {
    if (!queue) continue;
    while (!queue->empty()) {
      std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
      // Not called back, but a script function must not stay held in the pool.
      request->Drop();
      Pool<LoadAssetRequest>::Put(std::move(request));
    }
    Pool<RequestQueue>::Put(std::move(queue));
  }
  _loadRequests.clear();
  for (auto& [name, info] : _loadedAssetBundles) info.Unload(true);
}

}  // namespace LuaFramework
