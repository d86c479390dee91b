#pragma once
// An asynchronous asset load (AssetBundle::LoadAssetAsync). Owning handle:
// destroying it before it completes cancels the load. asset() holds a handle on
// the result, so the result counts as used while the operation lives.

#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>

namespace engine {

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
  // Shared with the background read; op is cleared when the operation goes.
  struct Pending {
    AssetLoadOperation* op = nullptr;
    std::string payload;
    bool read = false;
  };
  void Finish(Object* asset);

  Ref<Object> asset_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace engine
