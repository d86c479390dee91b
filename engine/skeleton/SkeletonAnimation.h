#pragma once
// SkeletonAnimation: a skeleton on a scene object, animated on the engine
// clock. Its time scale multiplies the frame time; AnimationName names the
// animation of track 0 and setting it starts that animation (looping). It is
// drawn through the object's mesh renderer (whose material holds the atlas
// page): after each frame's update it fills the mesh of the object's mesh
// filter, adding one beside the renderer when missing.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonMesh.h"

#include <memory>
#include <string>

namespace engine::skeleton {

class SkeletonAnimation final : public Behaviour {
  ENGINE_TYPE(SkeletonAnimation)

 public:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  // Replaces the skeleton; the state starts empty.
  void Initialize(std::shared_ptr<const SkeletonData> data);
  bool valid() const { return skeleton_ != nullptr; }

  Skeleton* skeleton() const { return skeleton_.get(); }
  AnimationState* state() const { return state_.get(); }

  std::string AnimationName() const;
  void set_AnimationName(const std::string& name);

  // Advances the state by dt (scaled by timeScale) and poses the skeleton.
  void Advance(float dt);

  // The skeleton's tint; its alpha fades the whole skeleton.
  Color color() const { return skeleton_ ? skeleton_->color : Color::white(); }
  void set_color(Color c);
  float alpha() const { return color().a; }
  void set_alpha(float a);
  // Fills the mesh filter's mesh with the current pose (LateUpdate does it).
  void UpdateMesh();

  float timeScale = 1.0f;
  bool loop = true;
  // World units per skeleton unit.
  float scale = 0.01f;
  // Started on track 0 when the component wakes (a scene file's fields are
  // all set by then, the skeleton included); empty starts nothing.
  std::string startingAnimation;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  SkeletonMesh mesh_;
};

}  // namespace engine::skeleton
