#include "engine/core/Engine.h"

#include "engine/core/UncaughtError.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {
Engine* g_current = nullptr;
const Clock* g_clock = nullptr;
double g_startClock = 0.0;
}  // namespace

float Time::realtimeSinceStartup() { return g_clock ? static_cast<float>(g_clock->Now() - g_startClock) : 0.0f; }

void Time::Reset() {
  frameCount_ = 0;
  time_ = 0;
  deltaTime_ = 0;
  unscaledTime_ = 0;
  unscaledDeltaTime_ = 0;
  timeScale_ = 1;
}

void Time::BeginFrame(double realDelta) {
  float unscaled = static_cast<float>(std::min<double>(realDelta, maximumDeltaTime));
  unscaledDeltaTime_ = unscaled;
  unscaledTime_ += unscaled;
  deltaTime_ = unscaled * timeScale_;
  time_ += deltaTime_;
  frameCount_.fetch_add(1, std::memory_order_relaxed);
}

Engine::Engine(EngineOptions options) : device_(std::move(options.device)), clock_(std::move(options.clock)) {
  if (!clock_) {
    auto stepped = std::make_shared<SteppedClock>();
    stepped_ = stepped.get();
    clock_ = stepped;
  }
  previous_ = g_current;
  g_current = this;
  g_clock = clock_.get();
  startClock_ = lastClock_ = clock_->Now();
  g_startClock = startClock_;
  Time::Reset();
  preferences_ = std::make_unique<Preferences>(device_.privateStoragePath() + "/shared_prefs/" +
                                               device_.settings().identifier + ".prefs.json");
  scenes_ = std::make_unique<SceneManager>();
}

Engine::~Engine() {
  Shutdown();
  scenes_.reset();
  objects_.Clear();
  // Newest first: a service may use one created before it.
  while (!services_.empty()) services_.pop_back();
  g_current = previous_;
  g_clock = previous_ ? &previous_->clock() : nullptr;
  g_startClock = previous_ ? previous_->startClock_ : 0.0;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

// The frame, in this order:
//   1. time advances (frame count, delta, scaled and unscaled time)
//   2. EarlyUpdate hooks (input, completed web requests)
//   3. Start of components enabled since the last frame
//   4. Update
//   5. routines: completed operations, next-frame waits, timers, predicates
//   6. PreLateUpdate hooks (tweens)
//   7. LateUpdate
//   8. PostLateUpdate hooks (layout, canvases)
//   9. end-of-frame routines
//  10. deferred destroys, then a requested scene load
void Engine::RunFrame() {
  double now = clock_->Now();
  Time::BeginFrame(now - lastClock_);
  lastClock_ = now;

  RunHooks(FramePhase::EarlyUpdate);
  RunStarts();
  RunUpdates();
  routines_.RunRoutinePhase();
  RunHooks(FramePhase::PreLateUpdate);
  RunLateUpdates();
  RunHooks(FramePhase::PostLateUpdate);
  routines_.RunEndOfFramePhase();
  RunDestroys();
  scenes_->ProcessPendingLoad();
}

void Engine::Step(int frames, double dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) {
    if (stepped_) stepped_->Advance(dt);
    RunFrame();
  }
}

void Engine::RunHooks(FramePhase phase) {
  // While the list is walked it holds still: hooks added wait in addedHooks_
  // for the next frame, and a removed hook is only marked, so the walk neither
  // skips the hook after it nor frees the one that is running.
  ++hookWalk_;
  for (Hook& hook : hooks_) {
    if (hook.phase != phase || hook.removed) continue;
    try {
      hook.fn();
    } catch (const std::exception& e) {
      Log::Error(fmt::format("Frame hook {} failed: {}", hook.id, e.what()));
      NotifyUncaughtError(std::current_exception());
    } catch (...) {
      Log::Error(fmt::format("Frame hook {} failed with an unknown exception", hook.id));
      NotifyUncaughtError(std::current_exception());
    }
  }
  if (--hookWalk_ > 0) return;
  std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
  for (Hook& hook : addedHooks_) hooks_.push_back(std::move(hook));
  addedHooks_.clear();
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  int id = nextHookId_++;
  (hookWalk_ > 0 ? addedHooks_ : hooks_).push_back(Hook{id, phase, std::move(hook)});
  return id;
}

void Engine::RemoveFrameHook(int id) {
  if (std::erase_if(addedHooks_, [&](const Hook& h) { return h.id == id; }) > 0) return;
  for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
    if (it->id != id) continue;
    if (hookWalk_ > 0) {
      it->removed = true;
    } else {
      hooks_.erase(it);
    }
    return;
  }
}

void Engine::RegisterComponent(Component* c) {
  // Until its Start has run a component waits in the start queue; only then
  // does it join the per-frame lists.
  if (!c->started_) {
    startQueue_.emplace_back(c);
    return;
  }
  if ((c->callbacks_ & Component::kUpdate) && c->updateSlot_ < 0) {
    c->updateSlot_ = static_cast<int32_t>(updates_.size());
    updates_.push_back(c);
    ++updateCount_;
  }
  if ((c->callbacks_ & Component::kLateUpdate) && c->lateSlot_ < 0) {
    c->lateSlot_ = static_cast<int32_t>(lateUpdates_.size());
    lateUpdates_.push_back(c);
    ++lateCount_;
  }
}

void Engine::UnregisterComponent(Component* c) {
  if (c->updateSlot_ >= 0) {
    updates_[c->updateSlot_] = nullptr;
    c->updateSlot_ = -1;
    --updateCount_;
  }
  if (c->lateSlot_ >= 0) {
    lateUpdates_[c->lateSlot_] = nullptr;
    c->lateSlot_ = -1;
    --lateCount_;
  }
}

void Engine::RunStarts() {
  // Components enabled by a Start run theirs in this same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].get();
    if (!c || c->started_ || !c->enabledCalled_) continue;
    c->started_ = true;
    try {
      c->Start();
    } catch (...) {
      Component::ReportFailure(startQueue_[i].get(), "Start");
    }
    c = startQueue_[i].get();  // Start may have destroyed it
    if (c && c->enabledCalled_) RegisterComponent(c);
  }
  startQueue_.clear();
}

// One try around each walk keeps the containment off the per-component path;
// a throw resumes the walk after the component that threw. A slot that is still
// set names a live component; one emptied during the call may not.
void Engine::RunUpdates() {
  // The components lie far apart in memory; fetching a few ahead hides that.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < updates_.size();) {
    try {
      for (; i < updates_.size(); ++i) {
        if (i + kAhead < updates_.size()) __builtin_prefetch(updates_[i + kAhead]);
        if (Component* c = updates_[i]) c->Update();
      }
    } catch (...) {
      Component::ReportFailure(updates_[i], "Update");
      ++i;
    }
  }
  Compact(updates_, false);
}

void Engine::RunLateUpdates() {
  for (size_t i = 0; i < lateUpdates_.size();) {
    try {
      for (; i < lateUpdates_.size(); ++i) {
        if (Component* c = lateUpdates_[i]) c->LateUpdate();
      }
    } catch (...) {
      Component::ReportFailure(lateUpdates_[i], "LateUpdate");
      ++i;
    }
  }
  Compact(lateUpdates_, true);
}

void Engine::Compact(std::vector<Component*>& list, bool late) {
  size_t live = late ? lateCount_ : updateCount_;
  if (list.size() < 64 || live * 2 > list.size()) return;
  size_t out = 0;
  for (Component* c : list) {
    if (!c) continue;
    (late ? c->lateSlot_ : c->updateSlot_) = static_cast<int32_t>(out);
    list[out++] = c;
  }
  list.resize(out);
}

void Engine::QueueDestroy(Object* obj, float delaySeconds) {
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({Time::timeAsDouble() + delaySeconds, Ref<Object>(obj)});
  } else {
    destroyQueue_.emplace_back(obj);
  }
}

void Engine::RunDestroys() {
  if (!delayedDestroys_.empty()) {
    double now = Time::timeAsDouble();
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
      if (it->time <= now) {
        destroyQueue_.push_back(std::move(it->obj));
        it = delayedDestroys_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Destroys requested by OnDestroy hooks run in this same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    Ref<Object> ref = destroyQueue_[i];
    if (Object* obj = ref.get()) Object::DestroyImmediate(obj);
  }
  destroyQueue_.clear();
}

void Engine::Quit(int exitCode) {
  quitRequested_ = true;
  exitCode_ = exitCode;
}

template <class Fn>
void Engine::ForEachComponent(std::string_view hook, Fn&& fn) {
  std::vector<Ref<Component>> targets;
  for (Scene* scene : scenes_->loadedScenes()) {
    for (GameObject* root : scene->GetRootGameObjects()) {
      root->Visit(false, [&](const GameObject& go) {
        for (const auto& c : go.components())
          if (c && c->isActiveAndEnabled()) targets.emplace_back(c.get());
        return true;
      });
    }
  }
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c) continue;
    try {
      fn(c);
    } catch (...) {
      Component::ReportFailure(ref.get(), hook);
    }
  }
}

void Engine::SetPaused(bool paused) {
  ForEachComponent("OnApplicationPause", [&](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SetFocused(bool focused) {
  ForEachComponent("OnApplicationFocus", [&](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachComponent("OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
  preferences_->Save();
  scenes_->UnloadAll();
  RunDestroys();
}

}  // namespace engine
