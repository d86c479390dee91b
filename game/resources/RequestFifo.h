#pragma once
// RequestFifo: the first-in first-out queue of one bundle's waiting requests,
// on a ring that keeps its capacity, so a recycled queue takes as many requests
// as it ever held without allocating. Main thread only.

#include "game/resources/LoadAssetRequest.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace LuaFramework {

class RequestFifo {
 public:
  bool Empty() const { return _count == 0; }
  size_t Size() const { return _count; }
  void Enqueue(std::unique_ptr<LoadAssetRequest> request);
  // The first request; null when empty.
  std::unique_ptr<LoadAssetRequest> Dequeue();

 private:
  std::vector<std::unique_ptr<LoadAssetRequest>> _ring;
  size_t _head = 0;
  size_t _count = 0;
};

}  // namespace LuaFramework
