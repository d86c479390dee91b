#pragma once
// ClickTriggerListener: pointer enter, exit, down, up and click of its object
// to delegates. Pointer up passes the object under the pointer in place of the
// listener's own object. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"

#include <functional>

namespace LuaFramework {

class ClickTriggerListener : public engine::Behaviour,
                             public engine::PointerEnterHandler,
                             public engine::PointerExitHandler,
                             public engine::PointerDownHandler,
                             public engine::PointerUpHandler,
                             public engine::PointerClickHandler {
  ENGINE_TYPE(ClickTriggerListener)

 public:
  using UIDelegate = std::function<void(engine::GameObject* go)>;

  static ClickTriggerListener* GetListener(engine::GameObject* go);

  UIDelegate onPointerEnter, onPointerExit, onPointerDown, onPointerUp, onPointerClick;

  void OnPointerEnter(engine::PointerEventData&) override { Fire(onPointerEnter, gameObject()); }
  void OnPointerExit(engine::PointerEventData&) override { Fire(onPointerExit, gameObject()); }
  void OnPointerDown(engine::PointerEventData&) override { Fire(onPointerDown, gameObject()); }
  void OnPointerUp(engine::PointerEventData& e) override { Fire(onPointerUp, e.hoverObject()); }
  void OnPointerClick(engine::PointerEventData&) override { Fire(onPointerClick, gameObject()); }

 private:
  static void Fire(const UIDelegate& d, engine::GameObject* go) {
    if (UIDelegate call = d) call(go);
  }
};

}  // namespace LuaFramework
