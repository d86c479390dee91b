#pragma once
// CanvasReceiver: reports a click on its object to a script callback with the
// pointer's screen position, (extra, x, y) when an extra argument was given,
// else (x, y). SetClickable switches the graphic's raycast target, so a
// receiver that is not clickable gets no clicks at all. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "game/scripting/LuaCallback.h"

#include <memory>
#include <optional>

namespace LuaFramework {

class CanvasReceiver : public engine::Behaviour, public engine::PointerClickHandler {
  ENGINE_TYPE(CanvasReceiver)

 public:
  using ScriptValue = engine::script::ScriptValue;

  void Awake() override;
  void OnDestroy() override { RemoveClick(); }

  // A null func logs "AddClick Exception, func is null" and keeps the callback.
  void AddClick(std::shared_ptr<engine::script::ScriptFunction> func, ScriptValue extra = {});
  void RemoveClick();
  void SetClickable(bool flag);

  void OnPointerClick(engine::PointerEventData& e) override;
  bool hasCallback() const { return _callback.has_value(); }

 private:
  std::optional<LuaCallback> _callback;
  engine::Ref<engine::Graphic> _graphic;
};

}  // namespace LuaFramework
