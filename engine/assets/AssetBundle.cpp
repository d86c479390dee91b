/*
 * Opens bundle files, turns their entries into objects on first request and hands out the same
 * object afterwards. Open registers a bundle by name in a process-wide map, and closing removes
 * it. LoadEntry is the one place where an entry becomes an object: the lookups by name, LoadAll
 * and the delivery of LoadAsync all go through it. loaded_ and loading_ run parallel to the file's
 * entries, and indexOf_ leads from a loaded object back to its slot. Unload, OnDestroying and the
 * destructor can each close the bundle; closed_ lets only the first of them release the objects.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetLoadOperation.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/web/TransferDriver.h"

#include <fmt/format.h>

#include "engine/core/StringMap.h"

#include <set>

namespace engine {
namespace {

using BundleMap = StringMap<AssetBundle*>;

// The map does not own the bundles; the engine's object registry does, so a bundle has to take
// itself out before it dies.
BundleMap& OpenBundles() {
  static BundleMap open;
  return open;
}

}  // namespace

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  std::string error;
  auto file = BundleFile::Open(path, &error);
  AssetBundle* bundle = file ? Open(std::move(file), &error) : nullptr;
  if (!bundle) Log::Error(fmt::format("AssetBundle: cannot open '{}': {}", path, error));
  return bundle;
}

AssetBundle* AssetBundle::LoadFromMemory(std::string bytes) {
  std::string error;
  auto file = BundleFile::FromBytes(std::move(bytes), &error);
  AssetBundle* bundle = file ? Open(std::move(file), &error) : nullptr;
  if (!bundle) Log::Error("AssetBundle: cannot open a bundle from memory: " + error);
  return bundle;
}

AssetBundle* AssetBundle::Open(std::shared_ptr<const BundleFile> file, std::string* error) {
  if (!file) {
    if (error) *error = "no bundle file";
    return nullptr;
  }
  if (OpenBundles().count(file->name())) {
    if (error) *error = fmt::format("a bundle named '{}' is already open", file->name());
    return nullptr;
  }
  Assets::InstallSceneResolver();
  std::unique_ptr<AssetBundle> bundle(new AssetBundle(std::move(file)));
  // Registered while the pointer is still held here, because Adopt takes over the ownership in the
  // next step.
  OpenBundles()[bundle->name()] = bundle.get();
  return static_cast<AssetBundle*>(Engine::Current().objects().Adopt(std::move(bundle)));
}

AssetBundle* AssetBundle::Find(std::string_view bundleName) {
  auto it = OpenBundles().find(bundleName);
  return it == OpenBundles().end() ? nullptr : it->second;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<AssetBundle*> out;
  for (auto& [name, bundle] : OpenBundles()) out.push_back(bundle);
  // Sorted so that the result does not depend on the map's order.
  std::sort(out.begin(), out.end(), [](AssetBundle* a, AssetBundle* b) { return a->name() < b->name(); });
  return out;
}

// The base class is initialised before file_, so the name is read before the move empties the
// parameter.
AssetBundle::AssetBundle(std::shared_ptr<const BundleFile> file) : Object(file->name()), file_(std::move(file)) {
  loaded_.resize(file_->entries().size());
  loading_.resize(file_->entries().size());
}

AssetBundle::~AssetBundle() {
  if (!closed_) {
    ReleaseObjects(true);
    closed_ = true;
  }
  auto it = OpenBundles().find(name());
  // Unload frees the name before the object is destroyed, so another bundle may hold it by now;
  // only the entry that still points here is erased.
  if (it != OpenBundles().end() && it->second == this) OpenBundles().erase(it);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  // Entries of different kinds may share a name, which is listed once, at its first position. The
  // views point into names held by file_, so they stay valid throughout the loop.
  std::set<std::string_view> seen;
  for (const BundleEntry& e : file_->entries())
    if (seen.insert(e.name).second) names.push_back(e.name);
  return names;
}

Object* AssetBundle::LoadFirst(std::string_view assetName, KindFilter filter) {
  for (uint32_t index : file_->Find(assetName)) {
    // The first entry of a matching kind decides: if it fails to load, the result is null and
    // later matches are not tried.
    if (!filter || filter(file_->entries()[index].kind)) return LoadEntry(index);
  }
  return nullptr;
}

Object* AssetBundle::LoadAsset(std::string_view assetName, std::string_view kind) {
  for (uint32_t index : file_->Find(assetName))
    if (file_->entries()[index].kind == kind) return LoadEntry(index);
  return nullptr;
}

std::vector<Object*> AssetBundle::LoadAll(KindFilter filter) {
  std::vector<Object*> out;
  for (size_t i = 0; i < file_->entries().size(); ++i) {
    if (filter && !filter(file_->entries()[i].kind)) continue;
    // Entries that fail to load are left out, so the result can be shorter than the list of
    // matching entries.
    if (Object* o = LoadEntry(i)) out.push_back(o);
  }
  return out;
}

// With a null payload the bytes are read from the file here; otherwise the caller has read them
// already and the loader works on the caller's string. Failures return null and leave the slot
// empty, so a later call tries again.
Object* AssetBundle::LoadEntry(size_t index, std::string* payload) {
  if (closed_ || index >= loaded_.size()) return nullptr;
  if (loaded_[index]) return loaded_[index].get();
  const BundleEntry& entry = file_->entries()[index];
  // Breaks reference cycles: if loading A asks for B and B asks for A, the mark on A is still 1,
  // so B gets null for A instead of recursing without end.
  if (loading_[index]) {
    Log::Warning(fmt::format("AssetBundle '{}': asset '{}' ({}) refers to itself", name(), entry.name, entry.kind));
    return nullptr;
  }
  const AssetLoader* loader = AssetKinds::Instance().LoaderOf(entry.kind);
  if (!loader) {
    Log::Error(fmt::format("AssetBundle '{}': no loader for asset '{}' of kind {}", name(), entry.name, entry.kind));
    return nullptr;
  }
  std::optional<std::string> read;
  if (!payload) {
    std::string error;
    read = file_->ReadPayload(index, &error);
    if (!read) {
      Log::Error(
          fmt::format("AssetBundle '{}': cannot load asset '{}' ({}): {}", name(), entry.name, entry.kind, error));
      return nullptr;
    }
    payload = &*read;
  }

  loading_[index] = 1;
  AssetSource source(this, entry, payload);
  std::unique_ptr<Object> obj = (*loader)(source);
  loading_[index] = 0;
  if (!obj) {
    Log::Error(fmt::format("AssetBundle '{}': cannot load asset '{}' ({}): {}", name(), entry.name, entry.kind,
                           source.failure().empty() ? "the loader failed" : source.failure()));
    return nullptr;
  }
  // A loader may have been re-entered through a reference; the first result stays.
  if (loaded_[index]) return loaded_[index].get();
  obj->set_name(entry.name);
  obj->set_owner(this);
  // Keyed by the raw pointer, which has to be taken before obj is moved into its slot.
  indexOf_[obj.get()] = index;
  loaded_[index] = std::move(obj);
  return loaded_[index].get();
}

std::unique_ptr<AssetLoadOperation> AssetBundle::LoadAsync(std::string_view assetName, KindFilter filter) {
  auto op = std::make_unique<AssetLoadOperation>();
  LoadAsync(assetName, filter, *op);
  return op;
}

void AssetBundle::LoadAsync(std::string_view assetName, KindFilter filter, AssetLoadOperation& op) {
  op.Detach();
  op.asset_ = nullptr;
  op.Reopen();
  AssetLoadOperation::Pending* pending = AssetLoadOperation::Pending::Take();
  pending->op = &op;
  pending->bundle = Ref<Object>(this);
  op.pending_ = pending;
  // The first match wins. Without one the index stays negative, and the operation finishes with a
  // null asset.
  for (uint32_t i : file_->Find(assetName)) {
    if (!filter || filter(file_->entries()[i].kind)) {
      pending->index = i;
      break;
    }
  }
  // Both closures hold only the record, so they fit std::function's inline
  // storage; the delivery always runs and gives the record back.
  auto deliver = [pending] {
    AssetLoadOperation* target = pending->op;
    auto* bundle = static_cast<AssetBundle*>(pending->bundle.get());
    Object* asset = nullptr;
    if (target && bundle && pending->index >= 0)
      asset = bundle->LoadEntry(static_cast<size_t>(pending->index), pending->read ? &pending->payload : nullptr);
    // The payload lives in the record, so it is given back only after LoadEntry is done with it.
    // The target was copied out earlier because the record must not be touched from here on.
    AssetLoadOperation::Pending::Give(pending);
    if (target) target->Finish(asset);
  };
  TransferDriver* driver = TransferDriver::Get();
  // Nothing to read in the background: either no entry matched or the object exists already. The
  // result still arrives through the posted delivery.
  if (pending->index < 0 || loaded_[static_cast<size_t>(pending->index)]) {
    driver->PostMain(std::move(deliver));
    return;
  }
  // The file, not the bundle, is read in the background: it stays alive while
  // the read runs even if the bundle is closed meanwhile.
  pending->file = file_;
  driver->Post(
      [pending] {
        // If this read fails, the delivery passes no payload, so LoadEntry reads the entry again
        // itself and logs the error.
        if (auto data = pending->file->ReadPayload(static_cast<size_t>(pending->index))) {
          pending->payload = std::move(*data);
          pending->read = true;
        }
      },
      std::move(deliver));
}

std::vector<Object*> AssetBundle::LoadedObjects() const {
  std::vector<Object*> out;
  for (const auto& o : loaded_)
    if (o) out.push_back(o.get());
  return out;
}

// Objects that are not from this bundle are ignored. The index entry and the slot are both cleared
// before the object is destroyed, so its destructor finds no trace of it here, and a later request
// loads the asset anew.
void AssetBundle::ReleaseOwned(Object* obj) {
  auto it = indexOf_.find(obj);
  if (it == indexOf_.end()) return;
  size_t index = it->second;
  indexOf_.erase(it);
  std::unique_ptr<Object> doomed = std::move(loaded_[index]);
  doomed.reset();
}

// The objects are moved out and the index is cleared first, so code that runs during their
// destruction meets a bundle with nothing loaded. Each one then loses its owner and is either
// destroyed or handed to Assets as an orphan that outlives the bundle.
void AssetBundle::ReleaseObjects(bool destroy) {
  std::vector<std::unique_ptr<Object>> objects;
  for (auto& o : loaded_)
    if (o) objects.push_back(std::move(o));
  indexOf_.clear();
  for (auto& obj : objects) {
    obj->set_owner(nullptr);
    if (destroy) {
      Object::DestroyImmediate(obj.get());
      obj.reset();
    } else {
      Assets::AdoptOrphan(std::move(obj));
    }
  }
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (closed_) return;
  ReleaseObjects(unloadAllLoadedObjects);
  closed_ = true;
  OpenBundles().erase(name());
  // Comes last because this object may be gone afterwards. With closed_ already set, neither
  // OnDestroying nor the destructor releases anything a second time.
  Object::DestroyImmediate(this);
}

void AssetBundle::OnDestroying() {
  // Destroyed without Unload (engine teardown, Object::Destroy): as Unload(true).
  if (closed_) return;
  ReleaseObjects(true);
  closed_ = true;
  OpenBundles().erase(name());
}

}  // namespace engine
