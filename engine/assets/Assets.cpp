/*
 * Resolves JSON references to assets and frees assets by handle count. Loaded assets are found in
 * two places: the open bundles, and the Orphans list of assets that outlived their bundle. The
 * list holds handles, not ownership, so its entries read empty once an asset is destroyed and are
 * compacted away around changes.
 */
#include "engine/assets/Assets.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <vector>

namespace engine {
namespace {

// Assets of closed bundles that were kept; the handle here is one of the
// handles on each, so such an asset is unused when it is the only one.
std::vector<Ref<Object>>& Orphans() {
  static std::vector<Ref<Object>> orphans;
  return orphans;
}

void CompactOrphans() {
  std::erase_if(Orphans(), [](const Ref<Object>& r) { return !r; });
}

bool IsOrphan(const Object* obj) {
  for (const auto& r : Orphans())
    if (r.get() == obj) return true;
  return false;
}

uint32_t HandleCount(const Object* obj) { return obj->anchor()->refs; }

}  // namespace

// A malformed reference returns null silently, while a bundle that is not open or an asset that is
// not found also logs a warning. A bundle or kind that is not a string is treated as absent.
Object* Assets::Resolve(const nlohmann::json& reference, AssetBundle* context) {
  if (!reference.is_object()) return nullptr;
  auto asset = reference.find("asset");
  if (asset == reference.end() || !asset->is_string()) return nullptr;
  const std::string name = asset->get<std::string>();
  std::string bundleName;
  if (auto b = reference.find("bundle"); b != reference.end() && b->is_string()) bundleName = b->get<std::string>();
  std::string kind;
  if (auto k = reference.find("kind"); k != reference.end() && k->is_string()) kind = k->get<std::string>();

  // A named bundle takes precedence over context; with neither a name nor a context the result is
  // null.
  AssetBundle* bundle = bundleName.empty() ? context : AssetBundle::Find(bundleName);
  if (!bundle) {
    Log::Warning(fmt::format("Asset reference '{}': the bundle '{}' is not open", name,
                             bundleName.empty() ? "(none)" : bundleName));
    return nullptr;
  }
  Object* found = kind.empty() ? bundle->LoadAsset(name) : bundle->LoadAsset(name, kind);
  if (!found)
    Log::Warning(fmt::format("Asset reference '{}'{}: not found in bundle '{}'", name,
                             kind.empty() ? "" : " (" + kind + ")", bundle->name()));
  return found;
}

bool Assets::UnloadAsset(Object* asset) {
  if (!asset) return false;
  // An orphan is owned by the engine's object store rather than a bundle, so the owner test misses
  // it and the list has to be searched.
  bool fromBundle = dynamic_cast<AssetBundle*>(asset->owner()) != nullptr || IsOrphan(asset);
  if (!fromBundle || dynamic_cast<AssetBundle*>(asset)) {
    Log::Error(fmt::format("Assets.UnloadAsset: '{}' is not an asset loaded from a bundle", asset->ToString()));
    return false;
  }
  Object::DestroyImmediate(asset);
  CompactOrphans();
  return true;
}

// Works in rounds until one finds nothing. If an unused prefab holds the last handle on a texture,
// round one destroys the prefab, round two the texture, round three finds none, and the result is
// 2.
int Assets::UnloadUnusedAssets() {
  int freed = 0;
  for (bool again = true; again;) {
    again = false;
    std::vector<Object*> unused;
    for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles())
      for (Object* obj : bundle->LoadedObjects())
        if (HandleCount(obj) == 0) unused.push_back(obj);
    // The threshold is 1 here, not 0, because the Orphans entry is itself a handle.
    for (const auto& r : Orphans())
      if (r && HandleCount(r.get()) == 1) unused.push_back(r.get());
    // Collected first: destroying one may release handles on others, which the
    // next round sees.
    for (Object* obj : unused) Object::DestroyImmediate(obj);
    CompactOrphans();
    freed += static_cast<int>(unused.size());
    again = !unused.empty();
  }
  return freed;
}

void Assets::InstallSceneResolver() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SceneContext::SetAssetResolver([](const nlohmann::json& value) -> Object* {
    Object* found = nullptr;
    // When the prefab resolver claims the value its answer is final, even if found is null; only
    // unclaimed values go on to the general lookup.
    if (Prefab::ResolveForInstance(value, &found)) return found;
    // No bundle is being loaded from here, so the reference has to name its bundle to be found.
    return Resolve(value, nullptr);
  });
}

void Assets::AdoptOrphan(std::unique_ptr<Object> asset) {
  CompactOrphans();
  // Ownership passes to the object store first; the list then keeps just a handle made from the
  // returned pointer.
  Object* raw = Engine::Current().objects().Adopt(std::move(asset));
  Orphans().emplace_back(raw);
}

}  // namespace engine
