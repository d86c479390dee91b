#pragma once
// Skeleton: one posed instance of a SkeletonData. Bones hold their local pose
// (reset to the setup pose before an animation is applied) and their world
// transform, a 2D affine matrix composed parent first.

#include "engine/skeleton/SkeletonData.h"

#include <memory>
#include <vector>

namespace engine::skeleton {

struct Bone {
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  // World transform: (a b; c d) and translation (worldX, worldY).
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

// A slot's state: its tint and the attachment it shows (-1: none).
struct Slot {
  Color color = Color::white();
  int attachment = -1;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }

  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  // Slot indices, first drawn first (slot order unless changed).
  std::vector<int>& drawOrder() { return drawOrder_; }
  const std::vector<int>& drawOrder() const { return drawOrder_; }
  // Tints every slot; its alpha fades the whole skeleton.
  Color color = Color::white();

  // Bones and slots as the data sets them up; the draw order too.
  void SetToSetupPose();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  void UpdateWorldTransform();

  // Mirrors the whole skeleton horizontally.
  bool flipX = false;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::vector<int> drawOrder_;
};

// The world transform of one bone from its parent's (or the root frame).
void ComposeBone(const Bone* parent, Bone& bone, float rootScaleX);

}  // namespace engine::skeleton
