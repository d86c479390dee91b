#pragma once
// Component: a piece of behaviour or data attached to a scene object.
//
// Lifecycle, as the frame loop drives it (see Engine::RunFrame for the frame order):
//   Awake      once, when the component is added to an active object, or when its
//              object first becomes active in the hierarchy;
//   OnEnable   each time it becomes active and enabled;
//   Start      once, at the beginning of the first frame after it was enabled,
//              before its first Update;
//   Update, LateUpdate   each frame while active and enabled;
//   OnDisable  each time it stops being active and enabled;
//   OnDestroy  once, when destroyed, if Awake ran.
// Deactivating the object also stops the routines started on its components.
// An exception escaping any of these is logged with the component's type and its
// object's name and goes no further: the rest of the frame (or of the activation,
// or of the start-up that added the component) goes on.

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  // Components come from size-classed pools (see SmallObjectPool).
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;

  std::string_view TypeName() const override { return "Component"; }

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  // Components share their object's name.
  const std::string& name() const override;
  void set_name(std::string name) override;

  // Behaviours can be switched off; other components are always enabled.
  virtual bool enabledFlag() const { return true; }
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks, called by the engine only.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}
  // The transform's parent changed (the object moved in the hierarchy).
  virtual void OnTransformParentChanged() {}

  // Starts a routine hosted by this component and runs it up to its first wait.
  // The routine ends early when the component's object is deactivated or
  // destroyed, or by StopRoutine. A component whose object is inactive cannot
  // start routines: the call logs a warning and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  size_t runningRoutineCount() const;

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  // Which per-frame hooks a class overrides; the frame loop only walks those.
  enum Callbacks : uint8_t { kUpdate = 1, kLateUpdate = 2, kAll = 3 };
  uint8_t callbacks() const { return callbacks_; }
  void set_callbacks(uint8_t mask) { callbacks_ = mask; }

  template <class T>
  static constexpr uint8_t CallbacksOf() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) mask |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) mask |= kLateUpdate;
    return mask;
  }

 protected:
  void OnDestroying() override;

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;

  // Logs the exception being handled as thrown by c's hook. c is null when the
  // component may not have survived its own call.
  static void ReportFailure(const Component* c, std::string_view hook) noexcept;

  // Small on purpose: the frame loop walks thousands of components, and a
  // derived class's own fields should share the first cache line. The routines
  // of a component are kept by the scheduler.
  GameObject* gameObject_ = nullptr;
  int32_t updateSlot_ = -1;
  int32_t lateSlot_ = -1;
  uint8_t callbacks_ = kAll;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool hasRoutines_ = false;
};

// A component that can be enabled and disabled.
class Behaviour : public Component {
 public:
  std::string_view TypeName() const override { return "Behaviour"; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool enabledFlag() const override { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace engine
