#include "engine/net/MainThreadInbox.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <atomic>
#include <exception>
#include <memory>

namespace engine::net {
namespace {
std::atomic<bool> g_inboxGone{false};
}

// Lives in the frame hook: when its engine goes, the next Hook() attaches the
// inbox to the engine then current.
struct MainThreadInbox::HookToken {
  MainThreadInbox* inbox;
  ~HookToken() {
    if (!g_inboxGone.load()) inbox->hooked_ = false;
  }
};

MainThreadInbox* MainThreadInbox::Get() {
  if (g_inboxGone.load()) return nullptr;
  static MainThreadInbox inbox;
  return &inbox;
}

MainThreadInbox::~MainThreadInbox() { g_inboxGone = true; }

void MainThreadInbox::Hook() {
  if (hooked_) return;
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  auto token = std::make_shared<HookToken>(HookToken{this});
  engine->AddFrameHook(FramePhase::EarlyUpdate, [this, token] {
    if (!g_inboxGone.load()) Drain();
  });
  hooked_ = true;
}

void MainThreadInbox::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

size_t MainThreadInbox::Pending() {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void MainThreadInbox::Drain() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    running_.swap(pending_);
  }
  // A nested Drain (a callback stepping frames) finds running_ in use; it only
  // sees what was posted after this pass began.
  std::vector<std::function<void()>> batch;
  batch.swap(running_);
  // Each item on its own: one that throws must not take the rest of the batch
  // (a connection's close among them) with it.
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Main-thread work failed: ") + e.what());
    } catch (...) {
      Log::Error("Main-thread work failed: unknown exception");
    }
  }
  batch.clear();
  if (running_.empty()) running_.swap(batch);  // keep the capacity
}

}  // namespace engine::net
