#include "engine/core/SmallObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using engine::SmallObjectPool;

namespace {

// Sizes the components of the frame loop really have, a class edge each side,
// and the first size the pools hand to malloc.
constexpr size_t kSizes[] = {1, 15, 16, 17, 48, 200, 511, 512, SmallObjectPool::kMaxSize + 1, 4096};

TEST(SmallObjectPoolTest, EverySizeGetsDistinctAlignedWritableBlocksAcrossSeveralChunks) {
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    // Enough blocks of each size to need more than one 64 KiB chunk, the first
    // of them from a class that never had one.
    size_t count = 3 * 64 * 1024 / std::max<size_t>(size, 16) + 2;
    std::vector<std::pair<char*, char*>> blocks;
    for (size_t i = 0; i < count; ++i) {
      auto* p = static_cast<char*>(SmallObjectPool::Allocate(size));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
      std::memset(p, static_cast<int>(i & 0xff), size);
      blocks.emplace_back(p, p + size);
    }
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(static_cast<unsigned char>(blocks[i].first[size - 1]), i & 0xff);
    std::vector<std::pair<char*, char*>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) ASSERT_LE(sorted[i - 1].second, sorted[i].first) << "blocks overlap";
    for (auto [begin, end] : blocks) SmallObjectPool::Free(begin, size);
  }
}

TEST(SmallObjectPoolTest, AFreedBlockIsHandedOutAgainToItsOwnSizeClassOnly) {
  void* a = SmallObjectPool::Allocate(40);
  void* b = SmallObjectPool::Allocate(40);
  SmallObjectPool::Free(a, 40);
  void* other = SmallObjectPool::Allocate(100);  // another class: does not take a's slot
  EXPECT_NE(other, a);
  EXPECT_EQ(SmallObjectPool::Allocate(33), a);  // 33 and 40 share the 48-byte class
  SmallObjectPool::Free(a, 33);
  SmallObjectPool::Free(b, 40);
  SmallObjectPool::Free(other, 100);
  SmallObjectPool::Free(nullptr, 40);  // ignored
}

}  // namespace
