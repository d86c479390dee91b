/*
 * Recycles the records shared by a background read and its delivery, and breaks or completes their
 * link to an operation. A record outlives a detached operation: Detach only clears the back
 * pointer, and the record returns to the free list through Give.
 */
#include "engine/assets/AssetLoadOperation.h"

#include <memory>
#include <vector>

namespace engine {
std::vector<std::unique_ptr<AssetLoadOperation::Pending>>& AssetLoadOperation::Pending::FreeList() {
  static std::vector<std::unique_ptr<Pending>> list;
  return list;
}

AssetLoadOperation::Pending* AssetLoadOperation::Pending::Take() {
  auto& list = FreeList();
  if (list.empty()) return new Pending();
  Pending* p = list.back().release();
  list.pop_back();
  return p;
}

void AssetLoadOperation::Pending::Give(Pending* pending) {
  pending->op = nullptr;
  pending->bundle = nullptr;
  pending->file.reset();
  pending->index = -1;
  pending->payload.clear();  // keeps its capacity for the next read of that size
  pending->read = false;
  FreeList().emplace_back(pending);
}

AssetLoadOperation::~AssetLoadOperation() { Detach(); }

void AssetLoadOperation::Detach() {
  if (pending_) pending_->op = nullptr;
  pending_ = nullptr;
}

void AssetLoadOperation::Finish(Object* asset) {
  // Cleared before completing, so a later Detach cannot write into a record already recycled for
  // another load.
  pending_ = nullptr;
  asset_ = Ref<Object>(asset);
  Complete();
}

}  // namespace engine
