#include "engine/render/RasterWorkers.h"

#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Helpers sleep between flushes after a brief spin: on a busy machine a
// thread that spins away its time slice is the one preempted halfway through
// a band, while a thread woken from sleep is scheduled promptly. The caller
// spins while the last bands are drawn (up to a few milliseconds): sleeping
// there would add a wake-up to every frame.
constexpr int kHelperSpins = 256;
constexpr auto kCallerSpin = std::chrono::milliseconds(4);

inline void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

}  // namespace

RasterWorkers::~RasterWorkers() {
  stop_.store(true, std::memory_order_release);
  wake_.fetch_add(1, std::memory_order_acq_rel);
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void RasterWorkers::Start(int threads) {
  while (static_cast<int>(threads_.size()) < threads) threads_.emplace_back([this] { Loop(); });
}

// The claim word: run number (24 bits), task count (20 bits), next task (20
// bits). A helper decides from it alone whether a task is left, and takes one
// only while the run it belongs to is still waiting for it.
namespace {
constexpr uint64_t kField = (1u << 20) - 1;
uint64_t ClaimWord(uint32_t generation, uint32_t tasks) {
  return (static_cast<uint64_t>(generation & 0xFFFFFF) << 40) | (static_cast<uint64_t>(tasks) << 20);
}
}  // namespace

void RasterWorkers::Work(uint32_t generation) {
  uint64_t c = claim_.load(std::memory_order_acquire);
  for (;;) {
    if (static_cast<uint32_t>(c >> 40) != (generation & 0xFFFFFF)) return;
    uint64_t next = c & kField, tasks = (c >> 20) & kField;
    if (next >= tasks) return;
    if (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
    // The run cannot end before this task does, so its fields stay valid.
    task_(context_, static_cast<int>(next));
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(tasks)) done_.notify_all();
    c = claim_.load(std::memory_order_acquire);
  }
}

void RasterWorkers::Run(int tasks, int helpers, Task task, void* context) {
  if (tasks <= 0) return;
  if (helpers <= 0 || tasks == 1 || static_cast<uint64_t>(tasks) > kField) {
    for (int i = 0; i < tasks; ++i) task(context, i);
    return;
  }
  Start(helpers);
  task_ = task;
  context_ = context;
  done_.store(0, std::memory_order_relaxed);
  const uint32_t generation = ++generation_;
  claim_.store(ClaimWord(generation, static_cast<uint32_t>(tasks)), std::memory_order_release);
  wake_.fetch_add(1, std::memory_order_acq_rel);
  wake_.notify_all();
  Work(generation);
  // The last bands are being drawn: sleeping now would add a wake-up.
  auto until = std::chrono::steady_clock::now() + kCallerSpin;
  bool spinning = true;
  for (int spin = 0;; ++spin) {
    int d = done_.load(std::memory_order_acquire);
    if (d == tasks) break;
    if (spinning) {
      Pause();
      if ((spin & 63) == 63 && std::chrono::steady_clock::now() > until) spinning = false;
    } else {
      done_.wait(d, std::memory_order_acquire);
    }
  }
}

void RasterWorkers::Loop() {
  // A thread may start after the run it was made for, or after the stop.
  uint32_t seen = wake_.load(std::memory_order_acquire);
  for (;;) {
    if (stop_.load(std::memory_order_acquire)) return;
    uint32_t now = wake_.load(std::memory_order_acquire);
    for (int spin = 0; now == seen && spin < kHelperSpins; ++spin) {
      Pause();
      now = wake_.load(std::memory_order_acquire);
    }
    if (now == seen) {
      wake_.wait(seen, std::memory_order_acquire);
      continue;
    }
    seen = now;
    if (stop_.load(std::memory_order_acquire)) return;
    // The run may be over already; Work then finds nothing to take.
    Work(static_cast<uint32_t>(claim_.load(std::memory_order_acquire) >> 40));
  }
}

}  // namespace engine
