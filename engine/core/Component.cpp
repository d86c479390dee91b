/*
 * Connects a component to its object, to the scheduler that runs its routines and to the log that
 * receives its failures. Name, transform and activity are read through the object pointer, which
 * may be null, while routines are kept by the scheduler with the component as their host.
 * Enabling, disabling and destroying are handed on to the object.
 */
#include "engine/core/Component.h"

#include "engine/core/UncaughtError.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SmallObjectPool.h"
#include "engine/core/Transform.h"

namespace engine {

Component::Component() = default;

void* Component::operator new(size_t size) { return SmallObjectPool::Allocate(size); }
// The destructor is virtual, so size is that of the most derived class even when deleting through
// a Component pointer, and matches what Allocate was asked for.
void Component::operator delete(void* p, size_t size) noexcept { SmallObjectPool::Free(p, size); }

Component::~Component() {
  // A component freed without going through destruction still must not leave
  // routines that think it is their host.
  if (hasRoutines_) {
    // TryCurrent, because a component may be freed when there is no engine, and then there is no
    // scheduler to tell.
    if (Engine* engine = Engine::TryCurrent()) engine->routines().ForgetHost(this);
  }
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string empty;
  return gameObject_ ? gameObject_->name() : empty;
}

void Component::set_name(std::string name) {
  if (gameObject_) gameObject_->set_name(std::move(name));
}

bool Component::isActiveAndEnabled() const { return gameObject_ && gameObject_->activeInHierarchy() && enabledFlag(); }

RoutineHandle Component::StartRoutine(Routine routine, std::string routineName) {
  // Only the object's activity counts, not enabledFlag: a disabled behaviour on an active object
  // can still start routines.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Warning(
        fmt::format("Routine '{}' couldn't be started because the game object '{}' is inactive!", routineName, name()));
    return {};
  }
  auto state = Engine::Current().routines().Start(this, std::move(routine), std::move(routineName));
  return RoutineHandle(state);
}

void Component::StopRoutine(const RoutineHandle& handle) {
  auto state = handle.lock();
  // A handle whose routine is gone locks to null, and a routine hosted by another component is
  // left running.
  if (state && state->host == this) Engine::Current().routines().Stop(state);
}

void Component::StopAllRoutines() {
  if (hasRoutines_) Engine::Current().routines().StopAllOf(this);
}

size_t Component::runningRoutineCount() const { return hasRoutines_ ? Engine::Current().routines().CountOf(this) : 0; }

void Component::ReportFailure(const Component* c, std::string_view hook) noexcept {
  std::string what;
  // Call this only from inside a catch block: the bare throw below rethrows the exception being
  // handled, and without one it would terminate the program.
  std::exception_ptr error = std::current_exception();
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  try {
    if (c) {
      Log::Error(fmt::format("{}.{} failed on '{}': {}", c->TypeName(), hook, c->name(), what));
    } else {
      Log::Error(fmt::format("{} of a component removed during the call failed: {}", hook, what));
    }
  } catch (...) {
    // Nothing left to report with: the log itself failed.
  }
  NotifyUncaughtError(error);
}

void Component::OnDestroying() {
  if (gameObject_) gameObject_->DestroyComponentNow(this);
}

void Behaviour::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the object is told, so code run by the switch sees the new value, and setting
  // the same value again from there returns at once.
  enabled_ = enabled;
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy()) return;
  if (enabled) {
    go->ActivateComponent(this);
  } else {
    go->DeactivateComponent(this, false);
  }
}

}  // namespace engine
