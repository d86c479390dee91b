/*
 * Declares a control that stores a raw value with its limits, rounding and direction, and derives
 * the fraction and the visuals from them. The setters funnel into the private Set and
 * UpdateVisuals, while the pointer overrides funnel into UpdateDrag.
 */
#pragma once
// Slider: a value between minValue and maxValue (0..1 by default) set by
// dragging along its rectangle; the fill rectangle stretches and the handle
// moves to show it.

#include "engine/core/TypeName.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace engine {

class RectTransform;

class Slider final : public Selectable, public DragHandler, public InitializePotentialDragHandler {
  ENGINE_TYPE(Slider)

 public:
  // Each name gives the way the value grows, so RightToLeft has its minimum at the right edge.
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Slider() = default;

  float value() const { return value_; }
  void set_value(float v) { Set(v, true); }
  // Still clamps and redraws; only the signal is skipped, which lets a listener write the value
  // back without calling itself again.
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void set_normalizedValue(float v);
  float minValue() const { return min_; }
  void set_minValue(float v);
  float maxValue() const { return max_; }
  void set_maxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void set_wholeNumbers(bool v);
  Direction direction() const { return direction_; }
  void set_direction(Direction d);
  RectTransform* fillRect() const { return fill_.get(); }
  void set_fillRect(RectTransform* rt);
  RectTransform* handleRect() const { return handle_.get(); }
  void set_handleRect(RectTransform* rt);
  Signal<float> onValueChanged;

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // Without a threshold the handle follows the pointer from its first movement.
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(PointerEventData& e);

  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  // Either may be null: UpdateVisuals skips a missing one, and UpdateDrag falls back to the next
  // available rectangle.
  Ref<RectTransform> fill_;
  Ref<RectTransform> handle_;
};

}  // namespace engine
