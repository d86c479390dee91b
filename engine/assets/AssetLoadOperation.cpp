#include "engine/assets/AssetLoadOperation.h"

namespace engine {

AssetLoadOperation::~AssetLoadOperation() {
  if (pending_) pending_->op = nullptr;
}

void AssetLoadOperation::Finish(Object* asset) {
  pending_.reset();
  asset_ = Ref<Object>(asset);
  Complete();
}

}  // namespace engine
