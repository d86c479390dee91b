#pragma once
// Drives every transfer of the platform from the main thread: HTTP through
// curl's multi interface, polled once per frame, and blocking local work (file
// and package reads, bundle parsing) on one background thread. Results are
// delivered in the frame's EarlyUpdate phase, so no frame waits on the network.
//
// Local work posted during a frame is always delivered at the start of the next
// one: if the background thread is still busy then, the frame waits for that
// work. Disk reads are short, and the fixed one-frame latency makes load timing
// reproducible in frame-stepped tests.
//
// Internal to the platform: include only from engine sources (it pulls in curl).

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

class TransferDriver {
 public:
  // The process-wide driver; null once it has been torn down at exit.
  static TransferDriver* Get();

  ~TransferDriver();
  TransferDriver(const TransferDriver&) = delete;
  TransferDriver& operator=(const TransferDriver&) = delete;

  // Adds a configured easy handle; done(code) runs on the main thread when the
  // transfer ends. The caller keeps the handle and frees it after done or after
  // RemoveHttp.
  void AddHttp(CURL* easy, std::function<void(CURLcode)> done);
  // Takes a transfer out of the multi handle; done is not called.
  void RemoveHttp(CURL* easy);
  // Resumes the paused transfer easy once ready() answers true, checked on the
  // main thread on every pass of Poll and of Settle (so a transfer paused for a
  // slow consumer also resumes while a frame-stepped host waits between frames).
  void ResumeWhen(CURL* easy, std::function<bool()> ready);

  // Runs work on the background thread, then deliver on the main thread at the
  // next frame's EarlyUpdate.
  void Post(std::function<void()> work, std::function<void()> deliver);
  // Runs deliver on the main thread at the next frame's EarlyUpdate.
  void PostMain(std::function<void()> deliver);

  size_t httpCount() const { return http_.size(); }
  // Between frames: drives the HTTP transfers until each one in flight has
  // ended or has been waited on for limit in all; their completions are still
  // delivered by the next Poll. False when a transfer outlived its limit in
  // this call (it is not waited on again).
  bool Settle(std::chrono::steady_clock::duration limit);
  // One pass: progress curl, deliver finished work. The frame hook calls it.
  void Poll();

 private:
  TransferDriver();
  struct Job {
    uint64_t seq;
    std::function<void()> work;
    std::function<void()> deliver;
  };
  struct HookToken;

  void EnsureHooked();
  void WorkerLoop();

  struct Http {
    uint64_t id;
    std::function<void(CURLcode)> done;
    std::chrono::steady_clock::duration waited{};  // by Settle
    bool ended = false;                            // seen done by Settle, not delivered yet
    bool givenUp = false;                          // outlived Settle's limit
    std::function<bool()> resumeWhen;              // set while paused for a consumer
  };
  void ResumeReady();
  struct Ended {
    CURL* easy;
    uint64_t id;
    CURLcode code;
  };
  // Transfers curl reported done; delivered by the next Poll.
  void CollectEnded();
  std::vector<Ended> ended_;
  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, Http> http_;
  uint64_t nextHttpId_ = 1;
  bool hooked_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;      // work queued, or stopping
  std::condition_variable finished_;  // a job moved to done_
  std::deque<Job> queue_;
  std::vector<Job> done_;
  uint64_t posted_ = 0;     // sequence number of the last job posted
  uint64_t completed_ = 0;  // sequence number of the last job finished
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace engine
