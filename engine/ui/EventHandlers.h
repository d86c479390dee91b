/*
 * Gives each UI event its own abstract class with one pure virtual callback, so a component
 * receives an event by deriving from that class, with no registration. EventDispatch finds
 * implementers by applying TypeCast to a GameObject's components and calls them through a member
 * pointer. The event data goes by reference, so what one handler changes is seen by the next
 * handler and by the EventSystem code that sent it.
 */
#pragma once
// Interfaces of the components that receive UI events. The event system calls
// the handlers on the object an event is aimed at (or on its nearest ancestor
// that has one, for pointer events), on enabled components only.

#include "engine/ui/EventData.h"

namespace engine {

// Sent to the new target and to its ancestors that were not already hovered, innermost first, so a
// parent is entered when the pointer reaches its child.
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Needs press and release to resolve to the same object. Without a PointerDownHandler on the hit
// object or above it, the press falls back to the nearest click handler.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
// Sent to the object found through DragHandler, so implementing this without a DragHandler on the
// same object brings no calls.
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Goes to what lies under the release, before the dragged object gets OnEndDrag, and is skipped
// when the release counts as a click.
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect(BaseEventData& e) = 0;
};
class DeselectHandler {
 public:
  virtual ~DeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& e) = 0;
};
class UpdateSelectedHandler {
 public:
  virtual ~UpdateSelectedHandler() = default;
  virtual void OnUpdateSelected(BaseEventData& e) = 0;
};
class MoveHandler {
 public:
  virtual ~MoveHandler() = default;
  virtual void OnMove(AxisEventData& e) = 0;
};
class SubmitHandler {
 public:
  virtual ~SubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& e) = 0;
};
class CancelHandler {
 public:
  virtual ~CancelHandler() = default;
  virtual void OnCancel(BaseEventData& e) = 0;
};

// Every event of the event system, for components that answer them all.
class AllEventHandlers : public PointerEnterHandler,
                         public PointerExitHandler,
                         public PointerDownHandler,
                         public PointerUpHandler,
                         public PointerClickHandler,
                         public InitializePotentialDragHandler,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler,
                         public DropHandler,
                         public ScrollHandler,
                         public SelectHandler,
                         public DeselectHandler,
                         public UpdateSelectedHandler,
                         public MoveHandler,
                         public SubmitHandler,
                         public CancelHandler {};

}  // namespace engine
