#pragma once
// AssetBundleManifest: every bundle of a build with its direct dependencies,
// its content hash (the MD5 of the bundle file) and its CRC-32. It is the asset
// "AssetBundleManifest" of the manifest bundle, which is named after the
// platform directory ("Android") and has no extension.
//
// Payload (kind "AssetBundleManifest"):
//   {"bundles": [{"name": "a.assetbundle", "hash": "<32 hex digits>", "crc": 123,
//                 "dependencies": ["b.assetbundle"]}, ...]}

#include "engine/assets/Hash128.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AssetBundleManifest final : public Object {
  ENGINE_TYPE(AssetBundleManifest)

 public:
  static constexpr std::string_view kAssetName = "AssetBundleManifest";

  struct Bundle {
    std::string name;
    Hash128 hash;
    uint32_t crc = 0;
    std::vector<std::string> dependencies;  // direct
  };

  // Null with *error set when the bundles are not a consistent list (a name
  // twice, a dependency on an unlisted bundle or on itself).
  static std::unique_ptr<AssetBundleManifest> Create(std::string name, std::vector<Bundle> bundles, std::string* error);
  static std::unique_ptr<AssetBundleManifest> FromJson(std::string name, std::string_view json, std::string* error);
  std::string ToJson() const;

  // Bundle names in the manifest's order.
  std::vector<std::string> GetAllAssetBundles() const;
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Every bundle the bundle depends on, directly or through others, each once,
  // in the manifest's order; never the bundle itself (cycles are allowed).
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
  // All zero for an unknown bundle.
  Hash128 GetAssetBundleHash(std::string_view bundle) const;
  uint32_t GetAssetBundleCrc(std::string_view bundle) const;
  const Bundle* Find(std::string_view bundle) const;
  const std::vector<Bundle>& bundles() const { return bundles_; }

 private:
  AssetBundleManifest(std::string name, std::vector<Bundle> bundles);
  std::vector<Bundle> bundles_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace engine
