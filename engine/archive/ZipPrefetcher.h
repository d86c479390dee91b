#pragma once
// Decodes entries of an indexed ZipReader ahead of their consumer on a few
// worker threads, so inflating the next entries overlaps with writing the
// current one. The consumer reads the entries in the order given, block by
// block, on its own thread; nothing reaches it out of order.
//
// Memory is bounded: the workers hold at most maxBlocks blocks of blockSize
// bytes between them (the entry being consumed may take a few more so it can
// always progress). Moving on to a later entry abandons the earlier ones; the
// destructor stops the workers and waits for them.

#include "engine/archive/ZipReader.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class ZipPrefetcher {
 public:
  // reader must be Indexed and outlive the prefetcher; indices are positions
  // in reader.entries().
  ZipPrefetcher(const ZipReader& reader, std::vector<size_t> indices, unsigned threads, size_t blockSize,
                size_t maxBlocks);
  ~ZipPrefetcher();
  ZipPrefetcher(const ZipPrefetcher&) = delete;
  ZipPrefetcher& operator=(const ZipPrefetcher&) = delete;

  // The next bytes of the job-th entry of indices, valid until the next call;
  // empty at the entry's end. Throws what decoding the entry threw. Jobs are
  // read in increasing order.
  std::string_view Read(size_t job);
  // Drops the job-th entry unread: its worker stops, or never starts.
  void Skip(size_t job);

 private:
  using Block = std::unique_ptr<char[]>;
  struct Chunk {
    Block block;
    size_t size = 0;
  };
  struct Job {
    size_t index = 0;
    std::deque<Chunk> chunks;
    bool done = false;
    bool abandoned = false;
    bool waiting = false;  // its worker waits for the budget
    std::exception_ptr error;
  };

  void Work();
  void Decode(size_t job);
  // Takes a block from the pool once the budget allows (always for the job
  // being consumed); empty when the job no longer matters. Called locked.
  Block Acquire(std::unique_lock<std::mutex>& lock, size_t job);
  void Release(Block block);  // called locked
  void Abandon(size_t job);   // called locked

  const ZipReader& reader_;
  const size_t blockSize_;
  const size_t maxBlocks_;
  std::mutex mutex_;
  std::condition_variable workers_;
  std::condition_variable consumer_;
  std::deque<Job> jobs_;  // a deque: jobs never move
  size_t nextJob_ = 0;    // the next job a worker takes
  size_t head_ = 0;       // the job being consumed
  size_t inUse_ = 0;      // blocks out of the pool
  size_t budgetWaiters_ = 0;
  bool consumerWaiting_ = false;
  bool stop_ = false;
  std::vector<Block> pool_;
  Chunk current_;  // the block handed out last
  std::vector<std::thread> threads_;
};

}  // namespace engine
