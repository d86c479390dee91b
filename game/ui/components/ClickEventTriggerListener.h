/*
 * Turns the pointer callbacks of the UI system into calls of plain function objects. Each override
 * picks its delegate and hands it to Fire, which supplies the object; the event data is dropped,
 * so delegates learn neither position nor button.
 */
#pragma once
// ClickEventTriggerListener: pointer click, down, enter, exit and up of its
// object to delegates, each with the listener's own object. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"

#include <functional>

namespace LuaFramework {

class ClickEventTriggerListener : public engine::Behaviour,
                                  public engine::PointerClickHandler,
                                  public engine::PointerDownHandler,
                                  public engine::PointerEnterHandler,
                                  public engine::PointerExitHandler,
                                  public engine::PointerUpHandler {
  ENGINE_TYPE(ClickEventTriggerListener)

 public:
  using UIClickDelegate1 = std::function<void(engine::GameObject* go)>;

  static ClickEventTriggerListener* GetListener(engine::GameObject* go);

  // Each event has one slot: assigning replaces the earlier delegate, and an empty slot ignores
  // its event.
  UIClickDelegate1 OnClickDelegate, OnPointerDownDelegate, OnPointerEnterDelegate, OnPointerExitDelegate,
      OnPointerUpDelegate;

  void OnPointerClick(engine::PointerEventData&) override { Fire(OnClickDelegate); }
  void OnPointerDown(engine::PointerEventData&) override { Fire(OnPointerDownDelegate); }
  void OnPointerEnter(engine::PointerEventData&) override { Fire(OnPointerEnterDelegate); }
  void OnPointerExit(engine::PointerEventData&) override { Fire(OnPointerExitDelegate); }
  void OnPointerUp(engine::PointerEventData&) override { Fire(OnPointerUpDelegate); }

 private:
  // Runs a copy, because a delegate may assign or clear its own slot while running, which would
  // destroy the function being executed.
  void Fire(const UIClickDelegate1& d) {
    if (UIClickDelegate1 call = d) call(gameObject());
  }
};

}  // namespace LuaFramework
