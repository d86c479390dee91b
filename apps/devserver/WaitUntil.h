#pragma once
// What the test servers' WaitFor share: polling a predicate that reads state
// guarded by mutex, woken early whenever changed is notified.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace devserver {

// True as soon as pred holds; false when it still does not after seconds.
// pred takes the lock itself; it is never called with mutex held.
inline bool WaitUntil(std::mutex& mutex, std::condition_variable& changed, const std::function<bool()>& pred,
                      double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= until) return pred();
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(20));
  }
}

}  // namespace devserver
