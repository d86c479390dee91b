#pragma once
// The engine: owns the device, the scenes, the routine scheduler, the loose
// objects and the preferences, and runs frames. One engine is current per
// process at a time (the one constructed last and not yet destroyed).

#include "engine/core/Clock.h"
#include "engine/core/Device.h"
#include "engine/core/Object.h"
#include "engine/core/Preferences.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;
class Engine;

// A per-engine subsystem (the UI's rebuild queues, the tween runner) created on
// first use through Engine::Service<T>() and destroyed with the engine, after its
// scenes and loose objects. T must be constructible from Engine&.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

struct EngineOptions {
  DeviceSettings device;
  // Null: a stepped clock that only moves through Step().
  std::shared_ptr<Clock> clock;
};

// Where a frame hook runs; see Engine::RunFrame for the whole frame order.
enum class FramePhase {
  EarlyUpdate,     // before Start/Update: input, completed web requests
  PreLateUpdate,   // after the routine phase: tweens
  PostLateUpdate,  // after LateUpdate: layout and canvas rebuilds, rendering
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  Device& device() { return device_; }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }
  ObjectStore& objects() { return objects_; }
  Preferences& preferences() { return *preferences_; }
  Clock& clock() { return *clock_; }
  // The stepped clock, or null when running on another clock.
  SteppedClock* steppedClock() { return stepped_; }

  // Runs one frame at the clock's current time.
  void RunFrame();
  // Advances the stepped clock by dt and runs a frame, frames times.
  void Step(int frames, double dt = 1.0 / 30.0);

  void Quit(int exitCode);
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }
  // Quit hooks (OnApplicationQuit everywhere), preferences saved, every scene
  // destroyed. Runs once; the destructor calls it too.
  void Shutdown();

  void SetPaused(bool paused);
  void SetFocused(bool focused);

  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

  // The engine's instance of service T, created on first use.
  template <class T>
  T& Service() {
    static_assert(std::is_base_of_v<EngineService, T>);
    for (auto& s : services_)
      if (s.key == ServiceKey<T>()) return static_cast<T&>(*s.service);
    auto created = std::make_unique<T>(*this);
    T& ref = *created;
    services_.push_back({ServiceKey<T>(), std::move(created)});
    return ref;
  }
  // The service if it exists, else null.
  template <class T>
  T* FindService() {
    for (auto& s : services_)
      if (s.key == ServiceKey<T>()) return static_cast<T*>(s.service.get());
    return nullptr;
  }

  // Object::Destroy lands here.
  void QueueDestroy(Object* obj, float delaySeconds);

  // The frame loop's lists of enabled components (the lifecycle calls these).
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  size_t updatingCount() const { return updateCount_; }

 private:
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed = false;
  };
  // One address per service type: comparing keys is a pointer compare (the
  // UI looks its service up on every change).
  template <class T>
  static const void* ServiceKey() {
    static const char key = 0;
    return &key;
  }
  struct ServiceSlot {
    const void* key;
    std::unique_ptr<EngineService> service;
  };
  struct DelayedDestroy {
    double time;
    Ref<Object> obj;
  };

  void RunHooks(FramePhase phase);
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunDestroys();
  void Compact(std::vector<Component*>& list, bool late);
  // Calls fn on every active and enabled component of the loaded scenes,
  // containing what each call throws (hook names the call in the log).
  template <class Fn>
  void ForEachComponent(std::string_view hook, Fn&& fn);

  Device device_;
  std::shared_ptr<Clock> clock_;
  SteppedClock* stepped_ = nullptr;
  std::unique_ptr<Preferences> preferences_;
  RoutineScheduler routines_;
  ObjectStore objects_;
  std::unique_ptr<SceneManager> scenes_;

  std::vector<Component*> updates_;  // null slots are removed entries
  std::vector<Component*> lateUpdates_;
  size_t updateCount_ = 0;
  size_t lateCount_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Hook> hooks_;
  std::vector<Hook> addedHooks_;  // added during a hook pass
  int hookWalk_ = 0;              // >0 while hooks_ is walked
  std::vector<ServiceSlot> services_;
  int nextHookId_ = 1;

  double lastClock_ = 0.0;
  double startClock_ = 0.0;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool shutDown_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace engine
