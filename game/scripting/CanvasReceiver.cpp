/*
 * Holds one replaceable script callback for clicks and a cached graphic whose raycast target
 * decides whether clicks arrive.
 */
#include "game/scripting/CanvasReceiver.h"

#include "engine/core/Log.h"

namespace LuaFramework {

void CanvasReceiver::Awake() { _graphic = GetComponent<engine::Graphic>(); }

void CanvasReceiver::AddClick(std::shared_ptr<engine::script::ScriptFunction> func, ScriptValue extra) {
  if (!func) {
    engine::Log::Error("AddClick Exception, func is null");
    return;
  }
  RemoveClick();
  _callback.emplace(std::move(func), std::move(extra));
}

void CanvasReceiver::RemoveClick() {
  if (_callback) _callback->Dispose();
  _callback.reset();
}

void CanvasReceiver::SetClickable(bool flag) {
  // Covers a call made before Awake or a graphic added later. With no graphic found the flag is
  // dropped, not remembered for one that appears afterwards.
  if (!_graphic) _graphic = GetComponent<engine::Graphic>();
  if (_graphic) _graphic->set_raycastTarget(flag);
}

void CanvasReceiver::OnPointerClick(engine::PointerEventData& e) {
  if (!_callback) return;
  LuaCallback call = *_callback;  // the script may replace the callback while it runs
  call.Call(e.position.x, e.position.y);
}

}  // namespace LuaFramework
