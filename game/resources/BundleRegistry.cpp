/*
 * Opens asset bundles after the bundles they depend on, either straight from disk or through a
 * routine that waits on a web request, and closes them again as their uses are released. Both ways
 * in end in Register, which fills the one table that lookups, use counting and closing all work
 * on. Initialize comes first, because loads are refused without the manifest that supplies the
 * dependency lists. Those lists are cached, and a release walks the same cached list that recorded
 * the use. A close can come from a release or, when a pin delayed it, from the end of that pin.
 */
#include "game/resources/BundleRegistry.h"

#include "engine/assets/BundleWebRequest.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/AppConst.h"
#include "game/resources/LoadRequestQueue.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace LuaFramework {

using engine::Log;

namespace {
// GetAllDependencies returns a reference, so its empty answer has to be an object that outlives
// the call.
const std::vector<std::string> kNoDependencies;
}

BundleRegistry::BundleRegistry(engine::Component& host, const LoadRequestQueue& requests)
    : _host(host), _requests(requests) {}

// ---- Pins ----

BundleRegistry::Pin::Pin(BundleRegistry& registry, engine::Component& host, const std::string& abName,
                         const std::vector<std::string>& dependencies)
    : _registry(&registry), _host(&host), _abName(abName), _dependencies(dependencies) {
  // The registry keeps the pin's address, so a pin must stay where it was built until End takes it
  // off the list.
  registry._pins.push_back(this);
}

// Runs once: the destructor calls it again after an early End, and _active turns that second call
// away.
void BundleRegistry::Pin::End() {
  if (!_active) return;
  _active = false;
  engine::Component* host = _host.get();
  if (!host) return;  // the registry went with its host
  // Has to come before the closing loop: while this pin is still listed, PinnedBy finds its own
  // dependencies and none of them would close.
  std::erase(_registry->_pins, this);
  // A host being destroyed closes every bundle with its objects next; closing
  // here would keep the objects alive in the engine's store instead.
  engine::GameObject* go = host->gameObject();
  if (host->destroyRequested() || (go && go->destroyRequested())) return;
  for (const std::string& dependency : _dependencies) _registry->CloseIfUnused(dependency);
}

// The name returned belongs to whoever holds the pin, so it is good only while that pin lives.
const std::string* BundleRegistry::PinnedBy(std::string_view abName) const {
  for (const Pin* pin : _pins)
    for (const std::string& dependency : pin->_dependencies)
      if (dependency == abName) return &pin->_abName;
  return nullptr;
}

void BundleRegistry::CloseIfUnused(const std::string& abName) {
  auto it = _loadedAssetBundles.find(abName);
  if (it == _loadedAssetBundles.end() || !it->second.IsUnused() || IsPrimary(abName) ||
      _requests.HasLoadRequests(abName) || PinnedBy(abName))
    return;
  // Closing without force leaves the objects already loaded from the bundle alive, for code that
  // may still use them.
  it->second.Unload(false);
  _loadedAssetBundles.erase(it);
}

// ---- Opening ----

void BundleRegistry::Initialize() {
  // Only the keys matter: a file listed with the value false is retargeted just like one listed
  // with true.
  _retarget.clear();
  for (const auto& [name, value] :
       AppDataUtil::GetDic<std::string, bool>(AppConst::RetargetFile, AppConst::RetargetKey))
    _retarget.insert(name);
  // A second call keeps the manifest it holds: opening the manifest bundle
  // again could only fail and would lose it.
  if (_assetBundleManifest) return;
  // A failed open leaves an entry without a bundle, and LoadManifestDirect refuses a name that is
  // registered, so the empty entry goes first to let this attempt run.
  if (auto it = _loadedAssetBundles.find(AppConst::SubPath()); it != _loadedAssetBundles.end() && !it->second.Bundle())
    _loadedAssetBundles.erase(it);
  _assetBundleManifest = engine::Ref<engine::AssetBundleManifest>(LoadManifestDirect());
}

engine::AssetBundleManifest* BundleRegistry::LoadManifestDirect() {
  const std::string& name = AppConst::SubPath();
  if (_loadedAssetBundles.count(name)) {
    Log::Error("AssetBundleManifest Load failed,\nan asset bundle is registered under " + name + " already");
    return nullptr;
  }
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(GetAssetPath(name));
  // Registered even when the open failed; LoadAsset then logs the invalid bundle and returns null.
  AssetBundleInfo& info = Register(name, bundle);
  return info.LoadAsset<engine::AssetBundleManifest>(std::string(engine::AssetBundleManifest::kAssetName));
}

// The operation is the caller's name and starts the log line, as in "LoadAssetAsync failed, no
// manifest:ui/login.assetbundle".
bool BundleRegistry::HasManifest(const char* operation, std::string_view abName) const {
  if (_assetBundleManifest) return true;
  Log::Error(std::string(operation) + " failed, no manifest:" + std::string(abName));
  return false;
}

// The name is appended without a separator, so the base path must already end in one.
std::string BundleRegistry::GetAssetPath(std::string_view abName) const {
  std::string path = LoadsFromDataDirectory(abName) ? AppConst::AppDataPath() : AppConst::AppContentPath();
  path += abName;
  return path;
}

std::string BundleRegistry::GetAssetUri(std::string_view abName) const {
  std::string uri = LoadsFromDataDirectory(abName) ? AppConst::AppDataUrl() : AppConst::AppContentUrl();
  uri += abName;
  return uri;
}

// The empty list given without a manifest is not cached, so a call made after the manifest is
// opened still gets the real list.
const std::vector<std::string>& BundleRegistry::GetAllDependencies(std::string_view abName) {
  if (auto it = _dependencies.find(abName); it != _dependencies.end()) return it->second;
  engine::AssetBundleManifest* manifest = _assetBundleManifest.get();
  if (!manifest) return kNoDependencies;
  std::string name(abName);
  return _dependencies.emplace(name, manifest->GetAllDependencies(name)).first->second;
}

const std::vector<std::string>* BundleRegistry::CachedDependencies(std::string_view abName) const {
  auto it = _dependencies.find(abName);
  return it == _dependencies.end() ? nullptr : &it->second;
}

AssetBundleInfo* BundleRegistry::FindEntry(std::string_view abName) {
  auto it = _loadedAssetBundles.find(abName);
  return it == _loadedAssetBundles.end() ? nullptr : &it->second;
}

// With a cached list of B and C for X, X counts as loaded only when X, B and C are all registered;
// if C is missing the answer is null although X is open. With no cached list, the entry of X alone
// decides.
AssetBundleInfo* BundleRegistry::GetLoadedAssetBundle(std::string_view abName) {
  AssetBundleInfo* entry = FindEntry(abName);
  if (!entry) return nullptr;
  if (const std::vector<std::string>* deps = CachedDependencies(abName)) {
    for (const std::string& dependency : *deps)
      if (!_loadedAssetBundles.count(dependency)) return nullptr;
  }
  return entry;
}

AssetBundleInfo* BundleRegistry::LoadAssetBundleDirect(std::string_view abName, bool reference) {
  if (!HasManifest("LoadAssetBundleDirect", abName)) return nullptr;
  if (AssetBundleInfo* entry = GetLoadedAssetBundle(abName)) {
    if (reference) IncreaseLoadedAssetBundleRef(abName);
    return entry;
  }
  // A bundle that still has to be opened is accepted only together with a use; one already loaded
  // may be fetched without.
  if (!reference) {
    Log::Error("LoadAssetBundleDirect 资源加载错误，未完全加载的资源必须强制增加引用:" + std::string(abName));
    return nullptr;
  }
  // The order matters: this call registers the entries and caches the dependency list that the
  // next line needs to record the use.
  LoadAssetBundleDependenciesDirect(abName);
  IncreaseLoadedAssetBundleRef(abName);
  return GetLoadedAssetBundle(abName);
}

void BundleRegistry::LoadAssetBundleDependenciesDirect(std::string_view abName) {
  for (const std::string& dependency : GetAllDependencies(abName))
    if (!_loadedAssetBundles.count(dependency)) LoadAssetBundleFromFileDirect(dependency);
  if (!_loadedAssetBundles.count(abName)) LoadAssetBundleFromFileDirect(std::string(abName));
}

void BundleRegistry::LoadAssetBundleFromFileDirect(const std::string& abName) {
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(GetAssetPath(abName));
  if (_loadedAssetBundles.count(abName)) {
    Log::Error("LoadAssetBundleFromFileDirect failed, abName:" + abName +
               "\nan asset bundle is registered under that name already");
    if (bundle) bundle->Unload(true);
    return;
  }
  Register(abName, bundle);
}

// try_emplace leaves an existing entry untouched and ignores the bundle passed in, so callers
// check that the name is free first.
AssetBundleInfo& BundleRegistry::Register(std::string_view abName, engine::AssetBundle* bundle) {
  return _loadedAssetBundles.try_emplace(std::string(abName), bundle, &_referenceNames).first->second;
}

// A missing entry is logged and the rest are still counted. The name recorded is abName in every
// list, its dependencies' too, so that a release can find it there.
void BundleRegistry::IncreaseLoadedAssetBundleRef(std::string_view abName) {
  if (AssetBundleInfo* entry = FindEntry(abName))
    entry->RefIncrease(abName);
  else
    Log::Error("IncreaseAssetBundleRef Exception, not found AssetBundleInfo:" + std::string(abName));
  const std::vector<std::string>* deps = CachedDependencies(abName);
  if (!deps) {
    Log::Error("IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependencies:" + std::string(abName));
    return;
  }
  for (const std::string& dependency : *deps) {
    if (AssetBundleInfo* entry = FindEntry(dependency))
      entry->RefIncrease(abName);
    else
      Log::Error("IncreaseAssetBundleRef Exception, not found AssetBundleInfo dependency:" + std::string(abName));
  }
}

// ---- Fetching ----

engine::Routine BundleRegistry::OnLoadAssetBundle(std::string abName) {
  // A copy: the cached list may be dropped while the fetches below wait.
  std::vector<std::string> deps = GetAllDependencies(abName);
  // Each name is checked just before its own fetch, since another routine may have registered it
  // during the earlier waits.
  for (const std::string& dependency : deps)
    if (!_loadedAssetBundles.count(dependency)) co_await OnLoadAssetBundleFromCache(dependency);
  if (!_loadedAssetBundles.count(abName)) co_await OnLoadAssetBundleFromCache(abName);
}

// One fetch per name at a time. If X and Y both need B, the second routine looks once a frame
// until the first is done, then returns without a result; success shows only in the table of
// loaded bundles.
engine::Routine BundleRegistry::OnLoadAssetBundleFromCache(std::string abName) {
  if (_progressing.count(abName)) {
    while (_progressing.count(abName)) co_await engine::NextFrame();
    co_return;
  }
  std::string url = GetAssetUri(abName);
  engine::Hash128 hash;
  if (engine::AssetBundleManifest* manifest = _assetBundleManifest.get()) hash = manifest->GetAssetBundleHash(abName);
  // Destroying the request, also with an abandoned routine, cancels it.
  std::unique_ptr<engine::BundleWebRequest> request = engine::BundleWebRequest::Get(url, hash, 0);
  // Marked before the wait below, so a routine that asks for the same bundle meanwhile waits
  // instead of sending a second request.
  _progressing.insert(abName);
  // A routine abandoned while it waits (its host deactivated) must not leave the
  // name behind: every later fetch of the bundle would wait for it forever.
  struct ProgressMark {
    // Tells the destructor whether the registry still exists, as the host owns it.
    engine::Ref<engine::Component> host;
    BundleRegistry* registry;
    std::string name;
    // After a normal finish the name is already erased and this finds nothing; no wait lies in
    // between, so it cannot remove the mark of a later fetch.
    ~ProgressMark() {
      if (host) registry->_progressing.erase(name);
    }
  } mark{engine::Ref<engine::Component>(&_host), this, abName};
  co_await request->Send();

  engine::Ref<engine::AssetBundle> bundle;
  if (request->isHttpError() || request->isNetworkError())
    Log::Error("OnLoadAssetBundleFromCache Exception: url:" + url + "\n" + request->error());
  else if (request->isDone())
    bundle = request->TakeBundle();
  // The bundle has to be taken out before the request is disposed of.
  request->Dispose();
  _progressing.erase(abName);
  // Nothing is registered for a failed fetch, so the name stays free and a later request can try
  // again.
  if (!bundle) co_return;
  // A synchronous load may have opened the same bundle during the wait; the registered one stays
  // and the fetched one is closed.
  if (_loadedAssetBundles.count(abName)) {
    Log::Error("OnLoadAssetBundleFromCache Exception, bundle is loaded, can't add to _loadedAssetBundles" + abName);
    bundle->Unload(true);  // nobody may hold a bundle the registry does not know
    co_return;
  }
  // Enters with an empty use list; the routine serving the requests records a use for each
  // referencing one.
  Register(abName, bundle.get());
}

// ---- Releasing ----

void BundleRegistry::UnloadAssetBundle(std::string abName, bool force) {
  if (!engine::fs::EndsWith(abName, AppConst::ExtName)) abName += AppConst::ExtName;
  UnloadAssetBundleDirect(abName, force);
}

// A bundle that is not fully loaded is refused before any list is touched, so no use is removed.
void BundleRegistry::UnloadAssetBundleDirect(const std::string& abName, bool force) {
  if (!GetLoadedAssetBundle(abName)) {
    Log::Error("UnloadAssetBundleDirect failed, invalid asset bundle:" + abName);
    return;
  }
  // Dependencies are released first, because the next line may drop the cached list that names
  // them. That list goes only when the bundle really closed; while it stays open, later releases
  // still need it.
  UnloadDependenciesDirect(abName, force);
  if (UnloadAssetBundleInternal(abName, abName, force)) _dependencies.erase(abName);
}

void BundleRegistry::UnloadDependenciesDirect(const std::string& abName, bool force) {
  auto deps = _dependencies.find(abName);
  if (deps == _dependencies.end()) return;
  for (const std::string& dependency : deps->second) UnloadAssetBundleInternal(dependency, abName, force);
}

// Returns true only when the bundle was closed. With uses X, X, Y, releasing X leaves X, Y and the
// bundle open; it can close once both of those are released too.
bool BundleRegistry::UnloadAssetBundleInternal(const std::string& abName, const std::string& refName, bool force) {
  auto it = _loadedAssetBundles.find(abName);
  if (it == _loadedAssetBundles.end()) {
    Log::Error("UnloadAssetBundleInternal failed, invalid asset bundle :" + abName + " refName:" + refName);
    return false;
  }
  AssetBundleInfo& entry = it->second;
  // The use is removed before the checks below, so a bundle they keep open still counts down.
  entry.RefDecrease(refName);
  if (IsPrimary(abName)) return false;
  if (_requests.HasLoadRequests(abName)) {
    Log::Error("UnloadAssetBundleInternal failed, some requests remain to be loaded. abName:" + abName +
               " refName:" + refName);
    return false;
  }
  if (!entry.IsUnused()) return false;
  // A bundle being fetched or served needs its dependencies as much as itself:
  // the close waits for the end of that routine.
  if (const std::string* dependent = PinnedBy(abName)) {
    Log::Warning("UnloadAssetBundleInternal deferred, needed by the requests of " + *dependent + ". abName:" + abName +
                 " refName:" + refName);
    return false;
  }
  entry.Unload(force);
  _loadedAssetBundles.erase(it);
  return true;
}

// Ignores uses, primary names, waiting requests and pins. The entries left behind hold no bundle,
// so asset loads through them log an error and return nothing.
void BundleRegistry::UnloadAll() {
  for (auto& [name, info] : _loadedAssetBundles) info.Unload(true);
}

}  // namespace LuaFramework
