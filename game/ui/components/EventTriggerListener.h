#pragma once
// EventTriggerListener: takes every UI event of its object and calls the
// delegate assigned for that event (none assigned: the event is ignored). go is
// always the listener's own object; hover is the object under the pointer at
// the time of the event, or null. Events are not passed on to the trigger's own
// callbacks. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventTrigger.h"

#include <functional>

namespace LuaFramework {

class EventTriggerListener : public engine::EventTrigger {
  ENGINE_TYPE(EventTriggerListener)

 public:
  using UIDelegate = std::function<void(engine::GameObject* go)>;
  using MoveDelegate = std::function<void(engine::GameObject* go)>;
  using UIDelegate2 = std::function<void(engine::GameObject* go, engine::GameObject* hover)>;

  // The listener on go, added when there is none; null for a null go.
  static EventTriggerListener* GetListener(engine::GameObject* go);

  UIDelegate onPointerEnter, onPointerExit, onPointerDown, onPointerClick, onInitializePotentialDrag, onBeginDrag,
      onDrop, onScroll, onUpdateSelected, onSelect, onDeselect, onSubmit, onCancel;
  UIDelegate2 onPointerUp, onDrag, onEndDrag;
  MoveDelegate onMove;

  void OnPointerEnter(engine::PointerEventData& e) override { Fire(onPointerEnter); }
  void OnPointerExit(engine::PointerEventData& e) override { Fire(onPointerExit); }
  void OnPointerDown(engine::PointerEventData& e) override { Fire(onPointerDown); }
  void OnPointerUp(engine::PointerEventData& e) override { Fire(onPointerUp, e); }
  void OnPointerClick(engine::PointerEventData& e) override { Fire(onPointerClick); }
  void OnInitializePotentialDrag(engine::PointerEventData& e) override { Fire(onInitializePotentialDrag); }
  void OnBeginDrag(engine::PointerEventData& e) override { Fire(onBeginDrag); }
  void OnDrag(engine::PointerEventData& e) override { Fire(onDrag, e); }
  void OnEndDrag(engine::PointerEventData& e) override { Fire(onEndDrag, e); }
  void OnDrop(engine::PointerEventData& e) override { Fire(onDrop); }
  void OnScroll(engine::PointerEventData& e) override { Fire(onScroll); }
  void OnUpdateSelected(engine::BaseEventData& e) override { Fire(onUpdateSelected); }
  void OnSelect(engine::BaseEventData& e) override { Fire(onSelect); }
  void OnDeselect(engine::BaseEventData& e) override { Fire(onDeselect); }
  void OnMove(engine::AxisEventData& e) override { Fire(onMove); }
  void OnSubmit(engine::BaseEventData& e) override { Fire(onSubmit); }
  void OnCancel(engine::BaseEventData& e) override { Fire(onCancel); }

 private:
  // Copies the delegate first: it may replace itself while running.
  void Fire(const UIDelegate& d) {
    if (UIDelegate call = d) call(gameObject());
  }
  void Fire(const UIDelegate2& d, engine::PointerEventData& e) {
    if (UIDelegate2 call = d) call(gameObject(), e.hoverObject());
  }
};

}  // namespace LuaFramework
