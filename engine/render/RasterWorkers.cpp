#include "engine/render/RasterWorkers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// A frame's draws come a few microseconds apart: a short spin catches the
// next one without a wake-up; after that the thread sleeps on the atomic.
constexpr int kSpins = 4000;

inline void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

}  // namespace

RasterWorkers::~RasterWorkers() {
  stop_.store(true, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  generation_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void RasterWorkers::Start(int threads) {
  while (static_cast<int>(threads_.size()) < threads) {
    int index = static_cast<int>(threads_.size()) + 1;
    threads_.emplace_back([this, index] { Loop(index); });
  }
}

void RasterWorkers::Run(int count, Job job, void* context) {
  if (count <= 1) {
    job(context, 0);
    return;
  }
  Start(count - 1);
  job_ = job;
  context_ = context;
  count_ = count;
  pending_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_acq_rel);
  generation_.notify_all();
  job(context, 0);
  for (int spin = 0; pending_.load(std::memory_order_acquire) != 0; ++spin) {
    if (spin < kSpins) {
      Pause();
      continue;
    }
    int left = pending_.load(std::memory_order_acquire);
    if (left != 0) pending_.wait(left, std::memory_order_acquire);
  }
}

void RasterWorkers::Loop(int index) {
  uint32_t seen = 0;
  for (;;) {
    uint32_t now = generation_.load(std::memory_order_acquire);
    for (int spin = 0; now == seen && spin < kSpins; ++spin) {
      Pause();
      now = generation_.load(std::memory_order_acquire);
    }
    if (now == seen) {
      generation_.wait(seen, std::memory_order_acquire);
      continue;
    }
    seen = now;
    if (stop_.load(std::memory_order_acquire)) return;
    // Threads past this run's count only report in.
    if (index < count_) job_(context_, index);
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}

}  // namespace engine
