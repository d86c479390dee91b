/*
 * Runs HTTP transfers on one curl multi handle and other jobs on a worker thread, and delivers the
 * results of both from Poll, once per frame in EarlyUpdate. Ended transfers are first noted in
 * ended_ and their callbacks run later from Poll, so Settle can drive transfers without calling
 * back. The mutex guards the job queues and counters shared with the worker; the transfer map is
 * used without it and belongs to the thread that polls.
 */
#include "engine/web/TransferDriver.h"

#include "engine/core/Engine.h"

#include <atomic>

namespace engine {
namespace {
// Outlives the driver, so a hook token or a late Get can test it without touching a destroyed
// object.
std::atomic<bool> g_driverGone{false};
}

// Lives inside the frame hook: when the engine that runs the hook is destroyed,
// so is the token, and the next request hooks the driver into the engine then
// current.
struct TransferDriver::HookToken {
  TransferDriver* driver;
  ~HookToken() {
    if (!g_driverGone.load()) driver->hooked_ = false;
  }
};

TransferDriver* TransferDriver::Get() {
  if (g_driverGone.load()) return nullptr;
  static TransferDriver driver;
  return &driver;
}

TransferDriver::TransferDriver() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

TransferDriver::~TransferDriver() {
  // Set before anything is torn down, so Get returns null and hook tokens leave the driver alone
  // from here on.
  g_driverGone = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  // curl wants the easy handles detached before the multi handle is cleaned up.
  for (auto& [easy, http] : http_) curl_multi_remove_handle(multi_, easy);
  http_.clear();
  curl_multi_cleanup(multi_);
}

void TransferDriver::EnsureHooked() {
  if (hooked_) return;
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  auto token = std::make_shared<HookToken>(HookToken{this});
  engine->AddFrameHook(FramePhase::EarlyUpdate, [this, token] {
    if (!g_driverGone.load()) Poll();
  });
  // Must follow the make_shared call: the temporary HookToken copied there is destroyed at once,
  // and its destructor sets hooked_ to false.
  hooked_ = true;
}

void TransferDriver::AddHttp(CURL* easy, std::function<void(CURLcode)> done) {
  EnsureHooked();
  Http http;
  http.id = nextHttpId_++;
  http.done = std::move(done);
  http_[easy] = std::move(http);
  curl_multi_add_handle(multi_, easy);
}

void TransferDriver::RemoveHttp(CURL* easy) {
  auto it = http_.find(easy);
  if (it == http_.end()) return;
  curl_multi_remove_handle(multi_, easy);
  http_.erase(it);
}

void TransferDriver::ResumeWhen(CURL* easy, std::function<bool()> ready) {
  auto it = http_.find(easy);
  if (it != http_.end()) it->second.resumeWhen = std::move(ready);
}

void TransferDriver::ResumeReady() {
  for (auto& [easy, http] : http_) {
    if (!http.resumeWhen) continue;
    // Resuming may hand the transfer's data over at once, and pause it again.
    std::function<bool()> ready = std::move(http.resumeWhen);
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly; the check
    // below can then tell whether a new condition was set meanwhile.
    http.resumeWhen = nullptr;
    if (ready())
      curl_easy_pause(easy, CURLPAUSE_CONT);
    else if (!http.resumeWhen)
      http.resumeWhen = std::move(ready);
  }
}

void TransferDriver::Post(std::function<void()> work, std::function<void()> deliver) {
  EnsureHooked();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{++posted_, std::move(work), std::move(deliver)});
    if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
  }
  wake_.notify_one();
}

void TransferDriver::PostMain(std::function<void()> deliver) {
  EnsureHooked();
  std::lock_guard lock(mutex_);
  // Sequence 0 marks a delivery without work. posted_ is not advanced, so Poll does not wait for
  // it.
  done_.push_back(Job{0, nullptr, std::move(deliver)});
}

void TransferDriver::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job.work();
    // Frees what the work captured here on the worker, before the lock is taken again.
    job.work = nullptr;
    lock.lock();
    completed_ = job.seq;
    done_.push_back(std::move(job));
    finished_.notify_all();
  }
}

void TransferDriver::CollectEnded() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = http_.find(msg->easy_handle);
    if (it == http_.end() || it->second.ended) continue;
    it->second.ended = true;
    ended_.push_back({msg->easy_handle, it->second.id, msg->data.result});
  }
}

// Drives the transfers until each has ended or used up its limit. Time adds up per transfer and is
// not reset here, so with a limit of 200 ms, one that waited 150 ms in an earlier call has 50 ms
// left. Returns false when this call gave up on at least one; those stay in the map and Poll keeps
// driving them, but later calls no longer wait for them.
bool TransferDriver::Settle(std::chrono::steady_clock::duration limit) {
  using Clock = std::chrono::steady_clock;
  auto waiting = [&] {
    for (const auto& [easy, http] : http_)
      if (!http.ended && !http.givenUp && http.waited < limit) return true;
    return false;
  };
  auto last = Clock::now();
  while (waiting()) {
    ResumeReady();
    int running = 0;
    curl_multi_perform(multi_, &running);
    CollectEnded();
    if (!waiting()) break;
    curl_multi_poll(multi_, nullptr, 0, 10, nullptr);
    auto now = Clock::now();
    for (auto& [easy, http] : http_)
      if (!http.ended) http.waited += now - last;
    last = now;
  }
  bool settled = true;
  for (auto& [easy, http] : http_) {
    if (http.ended || http.givenUp || http.waited < limit) continue;
    http.givenUp = true;
    settled = false;
  }
  return settled;
}

void TransferDriver::Poll() {
  if (!http_.empty()) {
    ResumeReady();
    int running = 0;
    curl_multi_perform(multi_, &running);
    CollectEnded();
    std::vector<Ended> ended;
    ended.swap(ended_);
    // A completion may free or start other transfers; each is looked up again
    // and matched by id, so a handle reused at the same address is not mistaken
    // for the one that ended.
    for (const Ended& e : ended) {
      auto it = http_.find(e.easy);
      if (it == http_.end() || it->second.id != e.id) continue;
      auto done = std::move(it->second.done);
      curl_multi_remove_handle(multi_, e.easy);
      http_.erase(it);
      done(e.code);
    }
  }

  std::vector<Job> ready;
  {
    std::unique_lock lock(mutex_);
    // Jobs posted before this point are delivered in this same call: with posted_ at 5 and
    // completed_ at 3, the wait lasts until jobs 4 and 5 are done. A job posted by a delivery
    // falls to a later Poll.
    uint64_t barrier = posted_;
    finished_.wait(lock, [&] { return completed_ >= barrier; });
    ready.swap(done_);
  }
  // Runs without the lock, so a delivery may call Post or PostMain itself.
  for (Job& job : ready) job.deliver();
  // Handed back emptied when nothing was posted meanwhile, so a warm frame
  // allocates nothing for its deliveries.
  ready.clear();
  std::lock_guard lock(mutex_);
  if (done_.empty()) done_.swap(ready);
}

}  // namespace engine
