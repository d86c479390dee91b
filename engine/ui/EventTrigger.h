/*
 * Forwards UI events to callbacks stored in one list, each tagged with its kind. The handler
 * overrides translate a call into a kind and pass it to Fire, which runs the matching entries.
 */
#pragma once
// EventTrigger: receives every UI event of its object and calls the callbacks
// registered for that kind of event. Subclasses may override the handlers to
// take events themselves instead.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"

#include <functional>
#include <vector>

namespace engine {

// The values are written out, so reordering the lines changes no number.
enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

// It implements the handlers whether or not callbacks are registered, so an enabled trigger can
// stop an event in EventDispatch that would otherwise reach an ancestor.
class EventTrigger : public Behaviour, public AllEventHandlers {
  ENGINE_TYPE(EventTrigger)

 public:
  using Callback = std::function<void(BaseEventData&)>;
  EventTrigger() = default;

  // Callbacks of one kind run in the order added, and one added twice runs twice. An empty
  // function is stored but skipped by Fire.
  void AddListener(EventTriggerType type, Callback fn) { entries_.push_back({type, std::move(fn)}); }
  // Drops all callbacks of that kind; a single one cannot be picked out.
  void RemoveListeners(EventTriggerType type);

  // Callbacks receive the base type, so one that needs the pointer's position has to cast to
  // PointerEventData.
  void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override { Fire(EventTriggerType::InitializePotentialDrag, e); }
  void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }
  void OnScroll(PointerEventData& e) override { Fire(EventTriggerType::Scroll, e); }
  void OnSelect(BaseEventData& e) override { Fire(EventTriggerType::Select, e); }
  void OnDeselect(BaseEventData& e) override { Fire(EventTriggerType::Deselect, e); }
  void OnUpdateSelected(BaseEventData& e) override { Fire(EventTriggerType::UpdateSelected, e); }
  // The object passed on is an AxisEventData, which a callback must cast to for the direction.
  void OnMove(AxisEventData& e) override { Fire(EventTriggerType::Move, e); }
  void OnSubmit(BaseEventData& e) override { Fire(EventTriggerType::Submit, e); }
  void OnCancel(BaseEventData& e) override { Fire(EventTriggerType::Cancel, e); }

 protected:
  // Works on a copy of the list: a callback removed during an event still runs for it, and one
  // added waits for the next.
  void Fire(EventTriggerType type, BaseEventData& e);

 private:
  struct Entry {
    EventTriggerType type;
    Callback fn;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
