#pragma once
// CanvasReceiver: reports a click on its object to a callback with the
// pointer's screen position. SetClickable switches the graphic's raycast
// target, so a receiver that is not clickable gets no clicks at all. The
// callback is dropped (and whatever it holds released) when it is replaced,
// removed or the component is destroyed. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

#include <functional>

namespace LuaFramework {

class CanvasReceiver : public engine::Behaviour, public engine::PointerClickHandler {
  ENGINE_TYPE(CanvasReceiver)

 public:
  using ClickCallback = std::function<void(float x, float y)>;

  void Awake() override;
  void OnDestroy() override { RemoveClick(); }

  // An empty callback logs "AddClick Exception, func is null" and keeps the current one.
  void AddClick(ClickCallback callback);
  void RemoveClick();
  void SetClickable(bool flag);

  void OnPointerClick(engine::PointerEventData& e) override;
  bool hasCallback() const { return static_cast<bool>(_callback); }

 private:
  ClickCallback _callback;
  engine::Ref<engine::Graphic> _graphic;
};

}  // namespace LuaFramework
