/*
 * Checks and completes bundle names, preloads the primary bundles and tears down the request queue
 * and bundle registry it owns. A preload issues one referencing request per bundle, counts each as
 * done when it calls back or is refused, and then warms the shader variants, marks the bundles
 * primary and calls the script function. Loading goes through the queue, while the registry holds
 * the open bundles and the primary set.
 */
#include "game/resources/ResourceManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ShaderVariantCollection.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "game/framework/AppConst.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace LuaFramework {

using engine::Log;

// Each member takes a reference to the other, so one is bound before it is constructed; a
// constructor may store that reference but not use it.
ResourceManager::ResourceManager() : _registry(*this, _requests), _requests(*this, _registry) {}
ResourceManager::~ResourceManager() = default;

void ResourceManager::LogError(std::string line) { Log::Error(std::move(line)); }

// ---- Names ----

std::string_view ResourceManager::Extended(std::string_view abName, std::string& storage) {
  // The result views either the caller's text or storage, so both must outlive it.
  if (abName.ends_with(AppConst::ExtName)) return abName;
  storage.assign(abName);
  storage += AppConst::ExtName;
  return storage;
}

std::string_view ResourceManager::Diagnosed(std::string_view abName, std::string_view assetName, std::string& storage) {
  if (abName.empty()) throw std::invalid_argument("'abName' is null or empty");
  if (assetName.empty()) throw std::invalid_argument("'assetName' is null or empty");
  return Extended(abName, storage);
}

std::string_view ResourceManager::Diagnosed(std::string_view abName, const std::vector<std::string>& assetNames,
                                            std::string& storage) {
  if (abName.empty()) throw std::invalid_argument("'abName' is null or empty");
  if (assetNames.empty()) throw std::invalid_argument("'assetNames' is either null or invalid length");
  return Extended(abName, storage);
}

std::string ResourceManager::DiagnoseAsset(std::string_view abName, std::string_view assetName) {
  std::string storage;
  // Copied because the view may point into the local storage.
  return std::string(Diagnosed(abName, assetName, storage));
}

std::string ResourceManager::DiagnoseAssets(std::string_view abName, const std::vector<std::string>& assetNames) {
  std::string storage;
  return std::string(Diagnosed(abName, assetNames, storage));
}

// ---- Primary bundles, single assets, teardown ----

void ResourceManager::InitPrimaryBundles(const std::vector<std::string>& abNames, ScriptCallback func) {
  std::vector<std::string> names;
  names.reserve(abNames.size());
  // The "_" only satisfies the check for an asset name; an empty bundle name throws here, before
  // any request is issued.
  for (const std::string& name : abNames) names.push_back(DiagnoseAsset(name, "_"));
  if (names.empty()) {
    Log::Warning("InitPrimaryBundles: no primary bundles given");
    _registry.SetPrimaryBundles({});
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
    // The asset result is ignored: the request serves to open the bundle and record a use. A
    // bundle already fully loaded refuses a referencing request and so gains no use here.
    bool issued = _requests.LoadAssetAsync<engine::Object>(abNames[i], assetName, nullptr, true, {},
                                                           [count](const AssetResult&) { ++*count; });
    // A refused request never calls back; it is done as far as the preload goes.
    if (!issued) ++*count;
    // Spreads the requests over time: with 7 names it pauses after indexes 0, 3 and 6.
    if (i % 3 == 0) co_await engine::Seconds(0.1f);
  }
  while (*count < length) co_await engine::NextFrame();

  // Index 0 exists because an empty list never starts this routine.
  auto* variants = LoadAssetSyncFromBundle<engine::ShaderVariantCollection>(abNames[0], "Variants");
  if (variants && !variants->isWarmedUp()) variants->WarmUp();
  _registry.SetPrimaryBundles(BundleRegistry::NameSet(abNames.begin(), abNames.end()));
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
  // Waiting requests are released uncalled before the bundles they wait on close.
  _requests.DropAll();
  _registry.UnloadAll();
}

}  // namespace LuaFramework
