#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Transform.h"

namespace engine {

Component::Component() = default;

Component::~Component() {
  // A component freed without going through destruction still must not leave
  // routines that think it is their host.
  if (routines_) {
    for (auto& r : *routines_) r->host = nullptr;
  }
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::objectName() const {
  static const std::string empty;
  return gameObject_ ? gameObject_->name() : empty;
}

bool Component::isActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && enabledFlag();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Warning(fmt::format("Routine '{}' couldn't be started because the game object '{}' is inactive!", name,
                             objectName()));
    return {};
  }
  auto state = Engine::Current().routines().Start(this, std::move(routine), std::move(name));
  return RoutineHandle(state);
}

void Component::StopRoutine(const RoutineHandle& handle) {
  auto state = handle.lock();
  if (state && state->host == this) Engine::Current().routines().Stop(state);
}

void Component::StopAllRoutines() {
  if (!routines_ || routines_->empty()) return;
  auto list = std::move(*routines_);
  routines_->clear();
  for (auto& r : list) {
    r->host = nullptr;
    Engine::Current().routines().Stop(r);
  }
}

size_t Component::runningRoutineCount() const { return routines_ ? routines_->size() : 0; }

void Component::OnDestroying() {
  if (gameObject_) gameObject_->DestroyComponentNow(this);
}

void Behaviour::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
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
