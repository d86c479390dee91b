/*
 * Routes selection, navigation and scroll events of one object to function objects that callers
 * assign directly. The overrides share one path through Fire, which adds the listener's object.
 * Event data stops here: a move delegate is not told the direction, nor a scroll delegate the
 * amount.
 */
#pragma once
// SelectEventTriggerListener: the selection and navigation events of its
// object to delegates, each with the listener's own object. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"

#include <functional>

namespace LuaFramework {

class SelectEventTriggerListener : public engine::Behaviour,
                                   public engine::CancelHandler,
                                   public engine::DeselectHandler,
                                   public engine::MoveHandler,
                                   public engine::ScrollHandler,
                                   public engine::SelectHandler,
                                   public engine::SubmitHandler,
                                   public engine::UpdateSelectedHandler {
  ENGINE_TYPE(SelectEventTriggerListener)

 public:
  using UISelectDelegate = std::function<void(engine::GameObject* go)>;

  static SelectEventTriggerListener* GetListener(engine::GameObject* go);

  // Public slots without a setter: one delegate per event, the last assignment wins, and assigning
  // nullptr turns the event off.
  UISelectDelegate OnCancelDelegate, OnDeselectDelegate, OnMoveDelegate, OnScrollDelegate, OnSelectDelegate,
      OnSubmitDelegate, OnUpdateSelectedDelegate;

  void OnCancel(engine::BaseEventData&) override { Fire(OnCancelDelegate); }
  void OnDeselect(engine::BaseEventData&) override { Fire(OnDeselectDelegate); }
  void OnMove(engine::AxisEventData&) override { Fire(OnMoveDelegate); }
  void OnScroll(engine::PointerEventData&) override { Fire(OnScrollDelegate); }
  void OnSelect(engine::BaseEventData&) override { Fire(OnSelectDelegate); }
  void OnSubmit(engine::BaseEventData&) override { Fire(OnSubmitDelegate); }
  void OnUpdateSelected(engine::BaseEventData&) override { Fire(OnUpdateSelectedDelegate); }

 private:
  // Tests and calls a local copy, so a delegate that clears or replaces its slot does not destroy
  // itself while still running.
  void Fire(const UISelectDelegate& d) {
    if (UISelectDelegate call = d) call(gameObject());
  }
};

}  // namespace LuaFramework
