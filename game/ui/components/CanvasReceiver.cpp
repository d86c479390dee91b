/*
 * Holds a single click callback and passes it the pointer position, while the graphic found on the
 * same object decides whether clicks arrive.
 */
#include "game/ui/components/CanvasReceiver.h"

#include "engine/core/Log.h"

namespace LuaFramework {

void CanvasReceiver::Awake() { _graphic = GetComponent<engine::Graphic>(); }

void CanvasReceiver::AddClick(ClickCallback callback) {
  if (!callback) {
    engine::Log::Error("AddClick Exception, func is null");
    return;
  }
  _callback = std::move(callback);
}

void CanvasReceiver::RemoveClick() { _callback = nullptr; }

void CanvasReceiver::SetClickable(bool flag) {
  // Repeats the lookup if Awake has not run or found nothing; with no graphic the flag is lost,
  // not remembered.
  if (!_graphic) _graphic = GetComponent<engine::Graphic>();
  if (_graphic) _graphic->set_raycastTarget(flag);
}

void CanvasReceiver::OnPointerClick(engine::PointerEventData& e) {
  if (!_callback) return;
  ClickCallback call = _callback;  // the callback may replace itself while it runs
  call(e.position.x, e.position.y);
}

}  // namespace LuaFramework
