#pragma once
// MainThreadInbox: work that I/O threads hand to the main thread. Post from any
// thread; the current engine's EarlyUpdate hook runs everything posted before
// the pass began, in posting order. Work posted during a pass waits for the
// next frame. An item that throws is logged; the items after it still run.
// Hooked into the engine current when Hook() is called on the main
// thread (every network object does so when it is created).

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine::net {

class MainThreadInbox {
 public:
  // The process-wide inbox; null once torn down at exit.
  static MainThreadInbox* Get();
  ~MainThreadInbox();
  MainThreadInbox(const MainThreadInbox&) = delete;
  MainThreadInbox& operator=(const MainThreadInbox&) = delete;

  // Main thread: makes sure the current engine drains the inbox every frame.
  void Hook();
  // Any thread.
  void Post(std::function<void()> work);
  // Main thread: runs what was posted so far. The frame hook calls it.
  void Drain();
  // Any thread: items posted and not yet taken by a pass.
  size_t Pending();

 private:
  MainThreadInbox() = default;
  struct HookToken;

  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;  // reused between passes
  bool hooked_ = false;
};

}  // namespace engine::net
