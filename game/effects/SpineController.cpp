/*
 * Drives a skeletal animation for scripts through components that Cache looks up lazily.
 * Animations play on track 0. Script functions handed in are released explicitly: a completion
 * callback after its one call, or at once when it is not going to be stored, and an event listener
 * when it is replaced, removed or the controller is destroyed. Events reach the listener through
 * subscriptions that read the stored function at the time of the event.
 */
#include "game/effects/SpineController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using engine::skeleton::AnimationState;

void SpineController::Cache() {
  // While no animation component is found, each call searches again; the renderer list is cleared
  // below so that a repeat adds no duplicates.
  if (cached_ && _sa) return;
  cached_ = true;
  _sa = GetComponent<engine::skeleton::SkeletonAnimation>();
  _mr = GetComponent<engine::MeshRenderer>();
  _rs.clear();
  for (auto* r : gameObject()->GetComponentsInChildren<engine::Renderer>(false)) _rs.emplace_back(r);
}

namespace {
void ReleaseFunc(const SpineController::Func& f) {
  // Release is explicit and not left to the shared pointer; a function that is no longer live is
  // skipped.
  if (f && f->live()) f->Release();
}
}  // namespace

void SpineController::SetAnimation(const std::string& name, bool loop, Func callback) {
  Cache();
  AnimationState* state = _sa ? _sa->state() : nullptr;
  auto* entry = state ? state->SetAnimation(0, name, loop) : nullptr;
  if (!entry) {
    ReleaseFunc(callback);
    return;
  }
  entry->set_trackTime(0);
  if (loop || !callback) {
    // A looping animation never completes once and for all: nothing will call it.
    ReleaseFunc(callback);
    return;
  }
  entry->Complete = [callback](engine::skeleton::TrackEntry& e) {
    Func cb = callback;    // clearing the handler below destroys this capture
    e.Complete = nullptr;  // once
    if (cb->live()) {
      cb->Call();
      ReleaseFunc(cb);
    }
  };
}

void SpineController::ClearAnimation(int) {
  Cache();
  if (_sa && _sa->state()) _sa->state()->ClearTrack(0);
}

// Only the object's own mesh renderer gets the order, while SetSortingLayer reaches the child
// renderers too.
void SpineController::SetSortingOrder(int order) {
  Cache();
  if (_mr) _mr->set_sortingOrder(order);
}

void SpineController::SetSortingLayer(const std::optional<std::string>& layer) {
  if (!layer || layer->empty()) return engine::Log::Error("error,layer is null");
  Cache();
  for (auto& r : _rs)
    if (r) r->set_sortingLayerName(*layer);
}

void SpineController::SetFlipX(bool flag) {
  Cache();
  if (_sa && _sa->skeleton()) _sa->skeleton()->flipX = flag;
}

void SpineController::SetTimeScale(float scale) {
  Cache();
  if (_sa) _sa->timeScale = scale;
}

std::string SpineController::GetAnimation() {
  Cache();
  return _sa ? _sa->AnimationName() : std::string();
}

void SpineController::SetAnimationName(const std::string& name) {
  Cache();
  if (_sa) _sa->set_AnimationName(name);
}

void SpineController::SetEventListener(Func function) {
  if (!function || !function->live()) return engine::Log::Error("func is null");
  Cache();
  // Setting the same function again must not release it, as it stays in use.
  if (eventListener != function) ReleaseFunc(eventListener);
  eventListener = std::move(function);
  // Without a state the function stays stored but unsubscribed, and a later removal, replacement
  // or destruction releases it.
  if (!_sa || !_sa->state()) return;
  engine::Ref<engine::GameObject> self(gameObject());
  subscriptions_.push_back(
      _sa->state()->AddEventListener([this, self](engine::skeleton::TrackEntry&, const engine::skeleton::EventData& e) {
        if (!self) return;
        // The copy keeps the function object alive if the call replaces or removes the listener.
        Func f = eventListener;
        if (f && f->live()) f->Call(self.get(), e.intValue);
      }));
}

void SpineController::RemoveEventListener() {
  if (!subscriptions_.empty() && _sa && _sa->state()) {
    _sa->state()->RemoveEventListener(subscriptions_.back());
    subscriptions_.pop_back();
  }
  ReleaseFunc(eventListener);
  eventListener.reset();
}

// Gives 0 for an unknown name, so HasAnimation is needed to tell a missing animation from one of
// zero length.
float SpineController::GetAnimationDuration(const std::string& name) {
  Cache();
  const auto* anim = _sa && _sa->skeleton() ? _sa->skeleton()->data().FindAnimation(name) : nullptr;
  return anim ? anim->duration : 0.0f;
}

bool SpineController::HasAnimation(const std::string& name) {
  Cache();
  return _sa && _sa->skeleton() && _sa->skeleton()->data().FindAnimation(name);
}

void SpineController::OnDestroy() {
  // The subscriptions capture this controller.
  if (_sa && _sa->state())
    for (int id : subscriptions_) _sa->state()->RemoveEventListener(id);
  subscriptions_.clear();
  ReleaseFunc(eventListener);
}
