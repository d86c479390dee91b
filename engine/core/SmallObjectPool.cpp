/*
 * Serves requests of up to kMaxSize bytes from one free list per size class, and larger ones from
 * malloc. Allocate reuses a freed slot first and otherwise cuts the next one from the class's
 * current chunk; Free pushes the slot back. No size is stored with a slot, so Free must be given
 * the size passed to Allocate.
 */
#include "engine/core/SmallObjectPool.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace engine {
namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClasses = SmallObjectPool::kMaxSize / kGranule;
constexpr size_t kChunkBytes = 64 * 1024;

// The link lies inside the free slot itself, so free lists need no extra memory.
struct FreeNode {
  FreeNode* next;
};

struct SizeClass {
  FreeNode* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
};

struct Pools {
  SizeClass classes[kClasses];
  std::vector<std::unique_ptr<char[]>> chunks;  // never returned: the pools only grow
};

Pools& P() {
  static Pools* pools = new Pools();  // outlives every static object that may free into it
  return *pools;
}

// Rounds up to granules: 1 to 16 give class 0, 17 gives 1, 512 gives 31. Size 0 would wrap around,
// hence the callers raise it to 1.
size_t ClassOf(size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* SmallObjectPool::Allocate(size_t size) {
  if (size == 0) size = 1;
  if (size > kMaxSize) {
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
  }
  Pools& pools = P();
  size_t cls = ClassOf(size);
  SizeClass& c = pools.classes[cls];
  if (c.free) {
    FreeNode* node = c.free;
    c.free = node->next;
    return node;
  }
  size_t slot = (cls + 1) * kGranule;
  // A class that never had a chunk has no cursor to offset.
  if (!c.cursor || slot > static_cast<size_t>(c.end - c.cursor)) {
    // Any tail of the old chunk stays unused; 48-byte slots leave 16 of 65536 bytes.
    pools.chunks.push_back(std::make_unique<char[]>(kChunkBytes));
    c.cursor = pools.chunks.back().get();
    c.end = c.cursor + kChunkBytes;
  }
  void* p = c.cursor;
  c.cursor += slot;
  return p;
}

void SmallObjectPool::Free(void* p, size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (size > kMaxSize) {
    std::free(p);
    return;
  }
  SizeClass& c = P().classes[ClassOf(size)];
  auto* node = static_cast<FreeNode*>(p);
  node->next = c.free;
  c.free = node;
}

}  // namespace engine
