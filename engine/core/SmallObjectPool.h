#pragma once
// Size-classed pools for the many small engine objects (components). Objects of
// one class created one after another end up next to each other, so the frame
// loop walks memory in order instead of hopping across the heap.
// Main thread only, like the objects it serves.

#include <cstddef>

namespace engine {

class SmallObjectPool {
 public:
  static void* Allocate(size_t size);
  static void Free(void* p, size_t size) noexcept;
  static constexpr size_t kMaxSize = 512;
};

}  // namespace engine
