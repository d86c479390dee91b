/*
 * Maps kind names to loaders and gives each loader its view of the payload. The registry is filled
 * with the built-in kinds when Instance() is first called, and later registrations go through the
 * same Add. Loaders receive an AssetSource, through which they read or take the bytes, resolve
 * references and report failure.
 */
#include "engine/assets/AssetKinds.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/RenderAssetLoaders.h"
#include "engine/assets/ShaderVariantCollection.h"
#include "engine/assets/TextAsset.h"
#include "engine/media/AudioClip.h"

namespace engine {
namespace {

// Adapts a "build from name and bytes, null with an error" factory.
template <class Factory>
AssetLoader FromBytes(Factory factory) {
  // The factory's error text reaches the source only when it returned null; text left beside a
  // valid object is dropped.
  return [factory](AssetSource& source) -> std::unique_ptr<Object> {
    std::string error;
    auto obj = factory(source.name(), source.bytes(), &error);
    if (!obj) source.Fail(error);
    return obj;
  };
}

}  // namespace

const std::string& AssetSource::name() const { return entry_.name; }
const std::string& AssetSource::kind() const { return entry_.kind; }

// Moving leaves nothing behind, so a second call on an owned payload returns an empty string. The
// view is cleared too, because it referred to the string just moved from.
std::string AssetSource::TakeBytes() {
  if (!owned_) return std::string(bytes_);
  std::string out = std::move(*owned_);
  owned_ = nullptr;
  bytes_ = {};
  return out;
}

Object* AssetSource::Resolve(const nlohmann::json& reference) const { return Assets::Resolve(reference, bundle_); }

AssetKinds& AssetKinds::Instance() {
  static AssetKinds kinds;
  return kinds;
}

AssetKinds::AssetKinds() {
  Register<TextAsset>("TextAsset", [](AssetSource& s) { return std::make_unique<TextAsset>(s.name(), s.TakeBytes()); });
  Register<Prefab>("Prefab", &Prefab::Load);
  Register<AudioClip>("AudioClip", FromBytes(&AudioClip::Decode));
  Register<ShaderVariantCollection>("ShaderVariantCollection", FromBytes(&ShaderVariantCollection::FromJson));
  Register<AssetBundleManifest>("AssetBundleManifest", FromBytes(&AssetBundleManifest::FromJson));
  // The registry is passed in because calling Instance() while its static object is still being
  // constructed would be undefined.
  RenderAssetLoaders::RegisterAll(*this);
}

void AssetKinds::Add(std::string kind, AssetLoader loader, std::type_index type, void (*throwPointer)()) {
  // Cached Produces answers for this name may be wrong once the kind has another class, so they
  // are dropped.
  std::erase_if(produces_, [&](const auto& entry) { return entry.first.first == kind; });
  // Copied first because kind is moved into the Kind value within the same call as the key.
  std::string key = kind;
  kinds_.insert_or_assign(std::move(key), Kind{std::move(kind), std::move(loader), type, throwPointer});
}

const AssetKinds::Kind* AssetKinds::Find(std::string_view kind) const {
  auto it = kinds_.find(std::string(kind));
  return it == kinds_.end() ? nullptr : &it->second;
}

const AssetLoader* AssetKinds::LoaderOf(std::string_view kind) const {
  const Kind* k = Find(kind);
  return k ? &k->load : nullptr;
}

}  // namespace engine
