#pragma once
// LayoutGroup: base of the components that place their children's rectangles
// during layout rebuilds (horizontal, vertical and grid groups). It reports
// the sizes its children need as its own layout sizes, and places the
// children it drives: active ones without an ignoring LayoutElement. The
// children are anchored to the group's top-left corner.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutProvider.h"
#include "engine/ui/RectDimensionsListener.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/TextGenerationSettings.h"

#include <vector>

namespace engine {

class RectTransform;

class LayoutGroup : public Behaviour, public LayoutProvider, public LayoutController, public RectDimensionsListener {
  ENGINE_TYPE(LayoutGroup)

 public:
  RectOffset padding;
  void set_padding(Vector4 p) {
    padding = {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z), static_cast<int>(p.w)};
    SetDirty();
  }
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  void set_childAlignment(TextAnchor a) {
    childAlignment = a;
    SetDirty();
  }

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return total_[0][0]; }
  float preferredWidth() const override { return total_[0][1]; }
  float flexibleWidth() const override { return total_[0][2]; }
  float minHeight() const override { return total_[1][0]; }
  float preferredHeight() const override { return total_[1][1]; }
  float flexibleHeight() const override { return total_[1][2]; }
  int layoutPriority() const override { return 0; }
  bool drivesChildren() const override { return true; }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void OnTransformChildrenChanged() { SetDirty(); }
  // Queues a layout rebuild of this group.
  void SetDirty();

 protected:
  LayoutGroup() = default;
  RectTransform* rect() const;
  const std::vector<RectTransform*>& rectChildren() const { return children_; }
  // The fraction (0, 0.5, 1) of free space before the children on axis.
  float GetAlignmentOnAxis(int axis) const;
  // Where content of the given size starts on axis, aligned in the group.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  // Anchors the child top-left and places it at pos with size on axis (size
  // < 0 keeps its size).
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);

 private:
  float total_[2][3] = {{0, 0, -1}, {0, 0, -1}};
  std::vector<RectTransform*> children_;
};

}  // namespace engine
