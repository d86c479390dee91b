#pragma once
// RasterWorkers: the rasterizer's helper threads. Run(job) calls job(i) for
// every i in [0, count) at once, i = 0 on the calling thread, and returns when
// all calls have ended. Threads start on the first Run that needs them and
// wait on an atomic between runs, so an idle renderer costs nothing.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace engine {

class RasterWorkers {
 public:
  using Job = void (*)(void* context, int index);

  RasterWorkers() = default;
  RasterWorkers(const RasterWorkers&) = delete;
  RasterWorkers& operator=(const RasterWorkers&) = delete;
  ~RasterWorkers();

  void Run(int count, Job job, void* context);

 private:
  void Start(int threads);
  void Loop(int index);

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> generation_{0};
  std::atomic<int> pending_{0};
  std::atomic<bool> stop_{false};
  Job job_ = nullptr;
  void* context_ = nullptr;
  int count_ = 0;
};

}  // namespace engine
