/*
 * Holds requests in arrival order on a ring that doubles when full.
 */
#include "game/resources/RequestFifo.h"

#include <utility>

namespace LuaFramework {

void RequestFifo::Enqueue(std::unique_ptr<LoadAssetRequest> request) {
  if (_count == _ring.size()) {
    std::vector<std::unique_ptr<LoadAssetRequest>> bigger(_ring.empty() ? 8 : _ring.size() * 2);
    // With 8 full slots and head 6, slots 6, 7, 0 to 5 move to 0 to 7, hence head 0.
    for (size_t i = 0; i < _count; ++i) bigger[i] = std::move(_ring[(_head + i) % _ring.size()]);
    _ring = std::move(bigger);
    _head = 0;
  }
  _ring[(_head + _count) % _ring.size()] = std::move(request);
  ++_count;
}

std::unique_ptr<LoadAssetRequest> RequestFifo::Dequeue() {
  if (_count == 0) return nullptr;
  std::unique_ptr<LoadAssetRequest> request = std::move(_ring[_head]);
  _head = (_head + 1) % _ring.size();
  if (--_count == 0) _head = 0;
  return request;
}

}  // namespace LuaFramework
