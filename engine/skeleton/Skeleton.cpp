/*
 * Turns shared setup data into a pose and composes that pose into world matrices. Bones and slots
 * use the same indices as the data, which is how poses, setup values and parents are matched.
 * Changing a local pose leaves the world matrices stale until UpdateWorldTransform runs.
 */
#include "engine/skeleton/Skeleton.h"

#include <cmath>

namespace engine::skeleton {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones_.resize(data_->bones().size());
  slots_.resize(data_->slots().size());
  SetToSetupPose();
  UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
  const auto& setup = data_->slots();
  drawOrder_.resize(setup.size());
  for (size_t i = 0; i < setup.size(); ++i) {
    slots_[i] = {setup[i].color, setup[i].attachment};
    drawOrder_[i] = static_cast<int>(i);
  }
}

void Skeleton::SetBonesToSetupPose() {
  const auto& setup = data_->bones();
  for (size_t i = 0; i < bones_.size(); ++i) {
    Bone& b = bones_[i];
    b.x = setup[i].x;
    b.y = setup[i].y;
    b.rotation = setup[i].rotation;
    b.scaleX = setup[i].scaleX;
    b.scaleY = setup[i].scaleY;
  }
}

// The local matrix is rotation times scale: 90 degrees with scaleX 2 and scaleY 1 gives about (0
// -1; 2 0).
void ComposeBone(const Bone* parent, Bone& bone, float rootScaleX) {
  float rad = bone.rotation * 0.017453292f;
  float cs = std::cos(rad), sn = std::sin(rad);
  float la = cs * bone.scaleX, lb = -sn * bone.scaleY, lc = sn * bone.scaleX, ld = cs * bone.scaleY;
  // Only roots take the mirror factor, on their x row; children inherit it through the parent's
  // matrix, and applying it again would cancel it.
  if (!parent) {
    bone.a = la * rootScaleX;
    bone.b = lb * rootScaleX;
    bone.c = lc;
    bone.d = ld;
    bone.worldX = bone.x * rootScaleX;
    bone.worldY = bone.y;
    return;
  }
  bone.a = parent->a * la + parent->b * lc;
  bone.b = parent->a * lb + parent->b * ld;
  bone.c = parent->c * la + parent->d * lc;
  bone.d = parent->c * lb + parent->d * ld;
  bone.worldX = parent->a * bone.x + parent->b * bone.y + parent->worldX;
  bone.worldY = parent->c * bone.x + parent->d * bone.y + parent->worldY;
}

void Skeleton::UpdateWorldTransform() {
  const auto& setup = data_->bones();
  float rootScaleX = flipX ? -1.0f : 1.0f;
  // One forward pass is enough because Parse puts parents at lower indices.
  for (size_t i = 0; i < bones_.size(); ++i) {
    int p = setup[i].parent;
    ComposeBone(p < 0 ? nullptr : &bones_[static_cast<size_t>(p)], bones_[i], rootScaleX);
  }
}

}  // namespace engine::skeleton
