/*
 * Drives a skeleton through each frame: Update advances the animation state and poses the bones,
 * LateUpdate turns that pose into a mesh. The skeleton and the state exist together or not at all,
 * so checking either one covers both. Initialize replaces both, which leaves pointers taken
 * earlier from skeleton() or state() dangling.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine::skeleton {

void SkeletonAnimation::Initialize(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  if (!data_) {
    skeleton_.reset();
    state_.reset();
    return;
  }
  skeleton_ = std::make_unique<Skeleton>(data_);
  state_ = std::make_unique<AnimationState>(data_);
}

std::string SkeletonAnimation::AnimationName() const {
  TrackEntry* e = state_ ? state_->GetCurrent(0) : nullptr;
  return e ? e->animation().name : std::string();
}

// Naming the animation that is already current on track 0 does not restart it, so the same name
// can be set repeatedly; loop is read only past that check.
void SkeletonAnimation::set_AnimationName(const std::string& name) {
  if (!state_) return;
  if (name.empty()) {
    state_->ClearTrack(0);
    return;
  }
  if (name == AnimationName()) return;
  state_->SetAnimation(0, name, loop);
}

void SkeletonAnimation::Advance(float dt) {
  if (!state_) return;
  state_->Update(dt * timeScale);
  state_->Apply(*skeleton_);
  // World matrices come last, so they are built from the local pose that Apply leaves behind.
  skeleton_->UpdateWorldTransform();
}

void SkeletonAnimation::Awake() {
  if (!startingAnimation.empty()) set_AnimationName(startingAnimation);
}

void SkeletonAnimation::Update() { Advance(Time::deltaTime()); }

void SkeletonAnimation::LateUpdate() { UpdateMesh(); }

void SkeletonAnimation::set_color(Color c) {
  if (skeleton_) skeleton_->color = c;
}

void SkeletonAnimation::set_alpha(float a) {
  if (skeleton_) skeleton_->color.a = a;
}

void SkeletonAnimation::UpdateMesh() {
  if (!skeleton_) return;
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) {
    if (!GetComponent<MeshRenderer>()) return;
    filter = gameObject()->AddComponent<MeshFilter>();
  }
  mesh_.Build(*skeleton_, scale, *filter->mesh());
}

}  // namespace engine::skeleton
