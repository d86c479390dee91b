#pragma once
// An asynchronous asset load (AssetBundle::LoadAssetAsync). Owning handle:
// destroying it before it completes cancels the load. asset() holds a handle on
// the result, so the result counts as used while the operation lives. An owner
// that loads one asset after another may reuse one operation for all of them
// (the AssetBundle::LoadAssetAsync overload that takes it): a warm reused
// operation allocates nothing per load.

#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class BundleFile;

class AssetLoadOperation final : public AsyncOperation {
 public:
  AssetLoadOperation() = default;
  ~AssetLoadOperation() override;

  // The loaded asset; null until done, when nothing matched, or once it is gone.
  Object* asset() const { return asset_.get(); }
  template <class T>
  T* assetAs() const {
    return dynamic_cast<T*>(asset_.get());
  }

 private:
  friend class AssetBundle;
  // What the background read and the delivery share. Recycled through a free
  // list on the main thread: taken when a load starts, put back by its delivery
  // (which always runs, after the read), so neither side allocates once warm.
  // op is cleared when the operation goes or starts another load.
  struct Pending {
    AssetLoadOperation* op = nullptr;
    Ref<Object> bundle;                      // the AssetBundle, read as empty once it is closed
    std::shared_ptr<const BundleFile> file;  // while a background read runs
    int64_t index = -1;
    std::string payload;
    bool read = false;

    static Pending* Take();
    static void Give(Pending* pending);
    static std::vector<std::unique_ptr<Pending>>& FreeList();
  };
  // Detaches the load in flight, if any: its delivery then finds no operation.
  void Detach();
  void Finish(Object* asset);

  Ref<Object> asset_;
  Pending* pending_ = nullptr;
};

}  // namespace engine
