/*
 * Worker threads claim jobs in list order, inflate each entry into fixed-size blocks and queue
 * them per job, while a single consumer pops the blocks of the job it has reached. One mutex
 * guards the queues, the block count and the pool; the inflating itself runs unlocked. Blocks
 * circulate: Acquire takes one from the pool or allocates it, Read lends it to the consumer, and
 * the following Read returns it through Release. The job at head_ is exempt from the block limit,
 * so later jobs holding the whole budget cannot stall the consumer.
 */
#include "engine/archive/ZipPrefetcher.h"

#include "engine/archive/ZipEntryStream.h"

#include <algorithm>

namespace engine {

ZipPrefetcher::ZipPrefetcher(const ZipReader& reader, std::vector<size_t> indices, unsigned threads, size_t blockSize,
                             size_t maxBlocks)
    : reader_(reader), blockSize_(blockSize), maxBlocks_(std::max<size_t>(maxBlocks, 1)) {
  jobs_.resize(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) jobs_[i].index = indices[i];
  // Never more threads than jobs: 4 threads for 2 entries start 2, and an empty list starts none.
  size_t count = std::min<size_t>(std::max(threads, 1u), jobs_.size());
  threads_.reserve(count);
  try {
    for (size_t i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    workers_.notify_all();
    // Destroying a joinable std::thread terminates the process, so the threads already started are
    // joined before the exception leaves.
    for (auto& t : threads_) t.join();
    throw;
  }
}

ZipPrefetcher::~ZipPrefetcher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  workers_.notify_all();
  for (auto& t : threads_) t.join();
}

void ZipPrefetcher::Work() {
  for (;;) {
    size_t job;
    {
      std::lock_guard lock(mutex_);
      if (stop_ || nextJob_ >= jobs_.size()) return;
      job = nextJob_++;
    }
    Decode(job);
  }
}

void ZipPrefetcher::Decode(size_t job) {
  try {
    {
      std::lock_guard lock(mutex_);
      if (stop_ || jobs_[job].abandoned) return;
    }
    std::unique_ptr<ZipEntryStream> stream = reader_.Open(jobs_[job].index);
    for (bool end = false; !end;) {
      Block block;
      {
        std::unique_lock lock(mutex_);
        block = Acquire(lock, job);
        if (!block) return;
      }
      // Fill the block whole: one write per block on the consumer's side.
      size_t size = 0;
      while (size < blockSize_) {
        size_t n = stream->Read(block.get() + size, blockSize_ - size);
        if (n == 0) {
          end = true;
          break;
        }
        size += n;
      }
      std::lock_guard lock(mutex_);
      Job& j = jobs_[job];
      if (stop_ || j.abandoned) {
        Release(std::move(block));
        return;
      }
      if (size > 0) {
        j.chunks.push_back({std::move(block), size});
      } else {
        Release(std::move(block));
      }
      // Set under the same lock as the last push, so the consumer cannot see done without that
      // chunk. With 4-byte blocks an 8-byte entry queues two full chunks, then a third round reads
      // 0 bytes, returns its block and sets done.
      j.done = end;
      if (job == head_ && consumerWaiting_) consumer_.notify_one();
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    // Chunks queued before the failure stay queued; Read hands them out first and rethrows the
    // error once they are used up.
    jobs_[job].error = std::current_exception();
    jobs_[job].done = true;
    if (job == head_ && consumerWaiting_) consumer_.notify_one();
  }
}

ZipPrefetcher::Block ZipPrefetcher::Acquire(std::unique_lock<std::mutex>& lock, size_t job) {
  auto ready = [&] { return stop_ || jobs_[job].abandoned || inUse_ < maxBlocks_ || job <= head_; };
  if (!ready()) {
    ++budgetWaiters_;
    jobs_[job].waiting = true;
    workers_.wait(lock, ready);
    jobs_[job].waiting = false;
    --budgetWaiters_;
  }
  if (stop_ || jobs_[job].abandoned) return nullptr;
  ++inUse_;
  if (!pool_.empty()) {
    Block block = std::move(pool_.back());
    pool_.pop_back();
    return block;
  }
  return std::make_unique_for_overwrite<char[]>(blockSize_);
}

void ZipPrefetcher::Release(Block block) {
  --inUse_;
  pool_.push_back(std::move(block));
  // Waiting workers go on once half the budget is free again, not at every
  // block: each wake-up costs more than a small entry's whole write.
  if (budgetWaiters_ > 0 && inUse_ <= maxBlocks_ / 2) workers_.notify_all();
}

void ZipPrefetcher::Abandon(size_t job) {
  Job& j = jobs_[job];
  j.abandoned = true;
  // All workers share one condition variable, so notify_one might wake a different worker, whose
  // condition still fails, and leave this one asleep.
  if (j.waiting) workers_.notify_all();
  while (!j.chunks.empty()) {
    Release(std::move(j.chunks.front().block));
    j.chunks.pop_front();
  }
}

std::string_view ZipPrefetcher::Read(size_t job) {
  std::unique_lock lock(mutex_);
  // The view returned by the previous call dies here, before any wait, so its block counts as free
  // for the workers.
  if (current_.block) Release(std::move(current_.block));
  if (job != head_) {
    for (size_t j = head_; j < job && j < jobs_.size(); ++j) Abandon(j);
    head_ = job;
    // The new head may exceed the budget, so its worker need not wait on.
    if (jobs_.at(job).waiting) workers_.notify_all();
  }
  Job& j = jobs_.at(job);
  if (j.chunks.empty() && !j.done) {
    consumerWaiting_ = true;
    consumer_.wait(lock, [&] { return !j.chunks.empty() || j.done; });
    consumerWaiting_ = false;
  }
  if (!j.chunks.empty()) {
    current_ = std::move(j.chunks.front());
    j.chunks.pop_front();
    return {current_.block.get(), current_.size};
  }
  if (j.error) std::rethrow_exception(j.error);
  return {};
}

void ZipPrefetcher::Skip(size_t job) {
  std::lock_guard lock(mutex_);
  if (job >= head_ && job < jobs_.size()) Abandon(job);
}

}  // namespace engine
