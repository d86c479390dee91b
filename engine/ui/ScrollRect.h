#pragma once
// ScrollRect: lets its content rectangle be dragged and scrolled inside the
// viewport (its own rectangle unless one is set). The normalised position is
// 0 at the content's left/bottom end and 1 at its right/top end on each axis;
// onValueChanged reports it whenever the content moves. Clamped movement
// keeps the content covering the viewport; elastic movement lets it be pulled
// past the ends and springs back; with inertia it glides after a drag.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Signal.h"

namespace engine {

class RectTransform;

class ScrollRect final : public Behaviour,
                         public InitializePotentialDragHandler,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler,
                         public ScrollHandler {
  ENGINE_TYPE(ScrollRect)

 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  ScrollRect() = default;

  RectTransform* content() const { return content_.get(); }
  void set_content(RectTransform* rt) { content_ = rt; }
  RectTransform* viewport() const { return viewport_.get(); }
  void set_viewport(RectTransform* rt) { viewport_ = rt; }
  bool horizontal = true;
  bool vertical = true;
  void set_horizontal(bool v) { horizontal = v; }
  void set_vertical(bool v) { vertical = v; }
  MovementType movementType = MovementType::Elastic;
  void set_movementType(MovementType m) { movementType = m; }
  float elasticity = 0.1f;
  bool inertia = true;
  void set_inertia(bool v) { inertia = v; }
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  void set_scrollSensitivity(float v) { scrollSensitivity = v; }
  Vector2 velocity;

  Vector2 normalizedPosition() const;
  void set_normalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void set_horizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void set_verticalNormalizedPosition(float v) { SetNormalized(v, 1); }
  Signal<Vector2> onValueChanged;
  bool dragging() const { return dragging_; }
  void StopMovement() { velocity = {}; }

  void OnInitializePotentialDrag(PointerEventData& e) override {
    velocity = {};
    (void)e;
  }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override {
    dragging_ = false;
    velocity = {};
  }

 private:
  RectTransform* viewRect() const;
  Rect ContentBounds() const;
  Rect ViewBounds() const;
  // How far the content must move (in viewport units) to respect the bounds
  // after moving by delta.
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentPosition(Vector2 anchored);
  void SetNormalized(float value, int axis);
  void ReportIfMoved();

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 lastPosition_;
  Vector2 lastNormalized_{-1, -1};
};

}  // namespace engine
