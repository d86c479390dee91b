#pragma once
// RectTransform: the transform of UI objects, a rectangle placed relative to
// its parent's rectangle.
//
// The anchors (anchorMin, anchorMax) are fractions of the parent rectangle; the
// rectangle's size is the anchors' span of the parent size plus sizeDelta. The
// pivot is the fraction of the own rectangle that sits at the local position;
// the anchored position is the pivot's offset from the anchor reference point
// (the anchors' span interpolated at the pivot). Without a parent rectangle the
// parent counts as a zero rectangle at the origin.
//
// The anchored position is kept when anchors, pivot or the parent rectangle
// change: the local position moves instead. Corners and local corners come in
// the order bottom-left, top-left, top-right, bottom-right.

#include "engine/core/Rect.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

#include <array>

namespace engine {

class GameObject;

class RectTransform final : public Transform {
  ENGINE_TYPE(RectTransform)

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  RectTransform() = default;

  Vector2 anchorMin() const { return anchorMin_; }
  void set_anchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void set_anchorMax(Vector2 v);
  Vector2 pivot() const { return pivot_; }
  void set_pivot(Vector2 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void set_sizeDelta(Vector2 v);
  Vector2 anchoredPosition() const;
  void set_anchoredPosition(Vector2 v);
  Vector3 anchoredPosition3D() const;
  void set_anchoredPosition3D(Vector3 v);
  // Lower-left and upper-right corners relative to the anchors.
  Vector2 offsetMin() const;
  void set_offsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void set_offsetMax(Vector2 v);

  // The rectangle in local space (relative to the pivot).
  Rect rect() const;
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;

  // Makes the rectangle size along axis, keeping anchors and pivot.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one parent edge, inset from it, with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The parent's rectangle, or a zero rectangle when the parent is no
  // RectTransform.
  Rect parentRect() const;
  RectTransform* parentRectTransform() const;

  bool isRect() const override { return true; }
  void OnTransformParentChanged() override;

 protected:
  void CopyFrom(const Transform& other) override;
  void OnParentLinkChanged() override;

 private:
  Rect RectIn(const Rect& parent) const;
  // Sets an anchor, the pivot or the size delta, keeping the anchored position.
  void ChangeShape(Vector2& field, Vector2 value);
  Vector2 AnchorReference(const Rect& parent) const;
  // Tells listeners and children after this rectangle may have changed from
  // before.
  void AfterRectChange(const Rect& before);
  void ParentRectChanged(const Rect& oldParent, const Rect& newParent);
  // Drops the cached rectangle here and in the rectangles below. As with the
  // world matrix, a clean rectangle only has clean rectangles above it.
  void InvalidateRect();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  mutable Rect lastRect_;  // the rectangle last computed
  mutable bool rectDirty_ = true;
};

// The object's RectTransform, replacing a plain transform first (UI components
// need one). Null for a null object.
RectTransform* EnsureRectTransform(GameObject* go);

}  // namespace engine
