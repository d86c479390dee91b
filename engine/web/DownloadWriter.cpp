/*
 * Passes tasks through a mutex-guarded queue to one thread; destruction lets the queue drain
 * before joining.
 */
#include "engine/web/DownloadWriter.h"

namespace engine {

DownloadWriter& DownloadWriter::Instance() {
  static DownloadWriter writer;
  return writer;
}

// thread_ is declared last, so the mutex, queue and flag exist before Loop touches them.
DownloadWriter::DownloadWriter() : thread_([this] { Loop(); }) {}

DownloadWriter::~DownloadWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DownloadWriter::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void DownloadWriter::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and every task has run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Unlocked while the task runs, so Post never waits for a slow write.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace engine
