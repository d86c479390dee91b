/*
 * Forwards the drag sequence of one object to assignable function objects. Two delegate shapes
 * exist, and the overloads of Fire choose by shape: one passes just the listener's object, the
 * other adds the hovered object read from the event data.
 */
#pragma once
// DragEventTriggerListener: the drag events of its object to delegates; drag,
// drop and end drag also pass the object under the pointer. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"

#include <functional>

namespace LuaFramework {

class DragEventTriggerListener : public engine::Behaviour,
                                 public engine::BeginDragHandler,
                                 public engine::DragHandler,
                                 public engine::DropHandler,
                                 public engine::EndDragHandler,
                                 public engine::InitializePotentialDragHandler {
  ENGINE_TYPE(DragEventTriggerListener)

 public:
  using UIDragDelegate1 = std::function<void(engine::GameObject* go)>;
  using UIDragDelegate2 = std::function<void(engine::GameObject* go, engine::GameObject* hover)>;

  static DragEventTriggerListener* GetListener(engine::GameObject* go);

  // These two get no hover object; a delegate needing it has to wait for the drag, drop or end
  // drag event.
  UIDragDelegate1 OnBeginDragDelegate, OnInitDragDelegate;
  UIDragDelegate2 OnDragDelegate, OnDropDelegate, OnEndDragDelegate;

  void OnBeginDrag(engine::PointerEventData&) override { Fire(OnBeginDragDelegate); }
  void OnDrag(engine::PointerEventData& e) override { Fire(OnDragDelegate, e); }
  void OnDrop(engine::PointerEventData& e) override { Fire(OnDropDelegate, e); }
  void OnEndDrag(engine::PointerEventData& e) override { Fire(OnEndDragDelegate, e); }
  void OnInitializePotentialDrag(engine::PointerEventData&) override { Fire(OnInitDragDelegate); }

 private:
  // The copy keeps the function alive if the delegate reassigns its own slot during the call; an
  // empty one is skipped.
  void Fire(const UIDragDelegate1& d) {
    if (UIDragDelegate1 call = d) call(gameObject());
  }
  // The hover object is read at the moment of the call and may be null, so delegates should check
  // it.
  void Fire(const UIDragDelegate2& d, engine::PointerEventData& e) {
    if (UIDragDelegate2 call = d) call(gameObject(), e.hoverObject());
  }
};

}  // namespace LuaFramework
