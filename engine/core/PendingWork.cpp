/*
 * Keeps the ids of outstanding work in one set under a mutex; releasing a token removes its id and
 * wakes the waiters, which sleep until the set is empty.
 */
#include "engine/core/PendingWork.h"

#include <condition_variable>
#include <mutex>
#include <unordered_set>

namespace engine {
namespace {

struct Counter {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t next = 1;
  std::unordered_set<uint64_t> waitedFor;  // outstanding and not given up on
};

Counter& TheCounter() {
  static Counter counter;
  return counter;
}

}  // namespace

PendingWork::Token& PendingWork::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    // Give up the id held so far first, or it would stay in the set and keep waits from ending
    // early.
    Release();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void PendingWork::Token::Release() {
  if (id_ == 0) return;
  Counter& c = TheCounter();
  std::lock_guard lock(c.mutex);
  c.waitedFor.erase(id_);
  id_ = 0;
  c.changed.notify_all();
}

PendingWork::Token PendingWork::Begin() {
  Counter& c = TheCounter();
  std::lock_guard lock(c.mutex);
  Token token;
  token.id_ = c.next++;
  c.waitedFor.insert(token.id_);
  return token;
}

size_t PendingWork::Count() {
  Counter& c = TheCounter();
  std::lock_guard lock(c.mutex);
  return c.waitedFor.size();
}

bool PendingWork::WaitIdle(std::chrono::steady_clock::duration limit) {
  Counter& c = TheCounter();
  std::unique_lock lock(c.mutex);
  if (c.changed.wait_for(lock, limit, [&] { return c.waitedFor.empty(); })) return true;
  // A token given up on keeps its id; its later Release erases nothing from the set.
  c.waitedFor.clear();
  return false;
}

}  // namespace engine
