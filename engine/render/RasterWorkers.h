#pragma once
// RasterWorkers: the rasterizer's helper threads. Run(tasks, helpers, ...)
// calls task(i) once for every i in [0, tasks) and returns when all calls have
// ended. The caller takes tasks too, in order from a shared counter, so a
// helper the system has not scheduled yet holds nothing up; a task's work
// must not depend on which thread runs it. Threads start on the first Run that
// needs them and sleep on an atomic between runs.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace engine {

class RasterWorkers {
 public:
  using Task = void (*)(void* context, int task);

  RasterWorkers() = default;
  RasterWorkers(const RasterWorkers&) = delete;
  RasterWorkers& operator=(const RasterWorkers&) = delete;
  ~RasterWorkers();

  void Run(int tasks, int helpers, Task task, void* context);

 private:
  void Start(int threads);
  void Loop();
  // Takes and runs tasks of run `generation` while there are any.
  void Work(uint32_t generation);

  std::vector<std::thread> threads_;
  std::atomic<uint64_t> claim_{0};
  std::atomic<uint32_t> wake_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
  uint32_t generation_ = 0;
  Task task_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
