#pragma once
// BundleRegistry: the half of the resource manager that decides where a bundle
// file is read from, opens bundles with everything they depend on, counts who
// uses each open bundle and closes bundles when the last user lets go.
//
// Bundles are named by their file name below the resource root
// ("ui/login.assetbundle"); the manifest bundle is registered under the
// platform directory name ("Android") without extension. A bundle is read from
// the data directory when its name is in the retarget set (the files the
// resource update put there), else from the package content directory. Every
// open bundle carries a list of uses: a use of X appends X to the list of X and
// of every bundle X depends on; a release removes one X from each of them, and a
// bundle closes when its list empties, unless it is primary, has requests
// waiting, or is pinned. A bundle is fully loaded when it and all its cached
// dependencies are registered.
//
// Pins: while a bundle is fetched and served, its dependencies are pinned, so a
// release that would close one of them waits for the pin to end (the routine
// reads them when the bundle arrives). The pin ends with that routine, however
// it ends; the dependencies whose last use went meanwhile close then.
//
// Choices where the contract leaves room:
//  - Loads before Initialize or after the manifest failed to load are refused:
//    synchronous loads log "LoadAssetBundleDirect failed, no manifest:" + name
//    and return nothing; releases then find nothing open.
//  - A second Initialize reads the retarget set again and keeps the manifest it
//    holds; only when it holds none (the first attempt failed) does it open the
//    manifest bundle again.
//
// Main thread only. The fetch routines run hosted by the owning component.

#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/StringMap.h"
#include "game/resources/AssetBundleInfo.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class LoadRequestQueue;

class BundleRegistry {
 public:
  using NameSet = engine::StringSet;

  // Keeps the dependencies of one bundle open for as long as it lives (or
  // until End); held by the routine that fetches and serves that bundle.
  class Pin {
   public:
    // dependencies: the bundle's list, copied (the cached one may be dropped
    // while the pin lives).
    Pin(BundleRegistry& registry, engine::Component& host, const std::string& abName,
        const std::vector<std::string>& dependencies);
    ~Pin() { End(); }
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;
    // Ends the pin: dependencies nothing else keeps close now.
    void End();

   private:
    friend class BundleRegistry;
    BundleRegistry* _registry;
    engine::Ref<engine::Component> _host;
    const std::string& _abName;
    std::vector<std::string> _dependencies;
    bool _active = true;
  };

  // requests answers whether a bundle has requests waiting; host runs the fetch
  // routines. Both own this registry, so they outlive it.
  BundleRegistry(engine::Component& host, const LoadRequestQueue& requests);
  BundleRegistry(const BundleRegistry&) = delete;
  BundleRegistry& operator=(const BundleRegistry&) = delete;

  // Reads the retarget set and opens the manifest bundle.
  void Initialize();
  // Opens the manifest bundle, registers it, and returns its manifest; null with
  // "AssetBundleManifest Load failed,\n<cause>" logged.
  engine::AssetBundleManifest* LoadManifestDirect();
  // True when the manifest is held; else logs "<operation> failed, no manifest:<abName>".
  bool HasManifest(const char* operation, std::string_view abName) const;

  std::string GetAssetPath(std::string_view abName) const;
  std::string GetAssetUri(std::string_view abName) const;
  // Every bundle abName depends on, in the manifest's order; computed once and
  // cached (empty, uncached, without a manifest).
  const std::vector<std::string>& GetAllDependencies(std::string_view abName);
  // The cached list, or null when abName's list was never asked for.
  const std::vector<std::string>* CachedDependencies(std::string_view abName) const;
  // The entry when the bundle is fully loaded, else null.
  AssetBundleInfo* GetLoadedAssetBundle(std::string_view abName);
  // Opens the bundle and its dependencies from disk when needed; records a use
  // when reference. Null when refused or when a file failed.
  AssetBundleInfo* LoadAssetBundleDirect(std::string_view abName, bool reference);
  void IncreaseLoadedAssetBundleRef(std::string_view abName);
  // Fetches the bundle and its missing dependencies, one after another.
  engine::Routine OnLoadAssetBundle(std::string abName);
  // Releases one use; abName may omit ".assetbundle".
  void UnloadAssetBundle(std::string abName, bool force);
  // From then on these bundles are never closed by releases.
  void SetPrimaryBundles(NameSet names) { _primaryBundles = std::move(names); }
  // Closes every bundle with its objects (teardown); the maps stay as they are.
  void UnloadAll();

  // Observers (diagnostics and tests).
  engine::AssetBundleManifest* Manifest() const { return _assetBundleManifest.get(); }
  // The bundle is on the retarget list: it loads from the data directory, not the package.
  bool LoadsFromDataDirectory(std::string_view abName) const { return _retarget.count(abName) != 0; }
  bool IsPrimary(std::string_view abName) const { return _primaryBundles.count(abName) != 0; }
  bool IsProgressing(std::string_view abName) const { return _progressing.count(abName) != 0; }
  bool HasCachedDependencies(std::string_view abName) const { return _dependencies.count(abName) != 0; }
  // The entry, fully loaded or not; null when none.
  AssetBundleInfo* FindEntry(std::string_view abName);
  size_t LoadedBundleCount() const { return _loadedAssetBundles.size(); }

 private:
  void LoadAssetBundleDependenciesDirect(std::string_view abName);
  void LoadAssetBundleFromFileDirect(const std::string& abName);
  engine::Routine OnLoadAssetBundleFromCache(std::string abName);
  void UnloadAssetBundleDirect(const std::string& abName, bool force);
  void UnloadDependenciesDirect(const std::string& abName, bool force);
  bool UnloadAssetBundleInternal(const std::string& abName, const std::string& refName, bool force);
  AssetBundleInfo& Register(std::string_view abName, engine::AssetBundle* bundle);
  // The bundle whose pin keeps abName open, or null.
  const std::string* PinnedBy(std::string_view abName) const;
  // Closes abName when nothing keeps it: no use, not primary, no requests, no pin.
  void CloseIfUnused(const std::string& abName);

  engine::Component& _host;
  const LoadRequestQueue& _requests;
  NameSet _retarget;
  NameSet _primaryBundles;
  engine::Ref<engine::AssetBundleManifest> _assetBundleManifest;  // an asset of the manifest bundle
  engine::StringMap<std::vector<std::string>> _dependencies;
  NameSet _progressing;
  engine::StringMap<AssetBundleInfo> _loadedAssetBundles;
  std::vector<const Pin*> _pins;  // in the order they began
  NameSet _referenceNames;        // interned names of the use lists; only grows
};

}  // namespace LuaFramework
