#pragma once
// Operations over every loaded asset: resolving references between assets,
// unloading one asset, and freeing the assets nothing refers to any more.
//
// A reference is a JSON object {"asset": name, "bundle": bundle?, "kind": kind?}
// as bundle payloads and scene files write it: the asset of that name (and kind
// name) in that open bundle, or in the bundle being loaded from when it names
// none. Main thread only.

#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace engine {

class AssetBundle;

class Assets {
 public:
  // The referenced asset, loading it when needed; null (with a warning) when
  // the bundle is not open or has no such asset. context is the bundle of the
  // asset that holds the reference, or null.
  static Object* Resolve(const nlohmann::json& reference, AssetBundle* context);

  // Unloads one asset loaded from a bundle: it is destroyed (handles on it read
  // empty) and a later load from its bundle builds it again. False, with an
  // error logged, for anything that is not such an asset.
  static bool UnloadAsset(Object* asset);

  // Destroys every asset loaded from a bundle (open or closed) that no handle
  // refers to, repeating while that frees others; returns how many went.
  static int UnloadUnusedAssets();

  // Installs the scene loader's resolver for {"asset": ...} field values (once).
  static void InstallSceneResolver();

  // Keeps an asset whose bundle was closed without destroying it: the engine's
  // object store owns it from now on.
  static void AdoptOrphan(std::unique_ptr<Object> asset);
};

}  // namespace engine
