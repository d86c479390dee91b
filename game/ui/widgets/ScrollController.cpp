/*
 * Answers the list's questions about count, size and cells by calling functions of one script
 * instance, and passes the list's events on to the same instance. StartScrollView comes first: it
 * finds the list, subscribes to its events, stores the template and count, and reloads. The later
 * calls refresh, jump or recycle on that cached list. Indices are 1-based on the script side and
 * 0-based on the list side, so they are shifted at this boundary.
 */
#include "game/ui/widgets/ScrollController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/scripting/LuaCallback.h"
#include "game/ui/widgets/ScriptInstance.h"

#include <stdexcept>

using engine::script::ScriptFunction;
using engine::script::ScriptValue;
using LuaFramework::ScriptInstance;

// Finds the list on first use and caches it, which also keeps the listeners below from being added
// again on later calls. They hold a Ref to this controller and test it before use, so an event
// that arrives once the Ref is empty does nothing.
engine::ScrollList* ScrollController::Scroller() {
  if (_scroller) return _scroller.get();
  engine::ScrollList* list = GetComponent<engine::ScrollList>();
  if (!list) return nullptr;
  _scroller = list;
  // Subscribed once, by the settings of this moment.
  engine::Ref<ScrollController> self = this;
  // Only the choice between NONE and the rest is fixed here; OnCellVisibility reads visibleChanged
  // again at each event, so a later switch from VISIBLE to BOTH takes effect.
  if (visibleChanged != Visible::NONE)
    list->cellViewVisibilityChanged.AddListener([self](engine::ScrollCell* c, bool v) {
      if (self) self->OnCellVisibility(c, v);
    });
  // The event functions receive just the event's values, whereas the count, size and Destroy calls
  // pass the instance as first argument.
  if (scrolled)
    list->scrolled.AddListener([self](engine::Vector2 value, double position) {
      if (!self) return;
      if (auto& f = self->ScrolledFunc(); f.live()) f.Call(position, value.x, value.y);
    });
  if (snapped)
    list->scrollerSnapped.AddListener([self](int, int dataIndex) {
      if (!self) return;
      if (auto& f = self->SnappedFunc(); f.live()) f.Call(dataIndex + 1);
    });
  if (scrollingChanged)
    list->scrollingChanged.AddListener([self](bool on) {
      if (!self) return;
      if (auto& f = self->ScrollingChangedFunc(); f.live()) f.Call(on);
    });
  if (scrollTweeningChanged)
    list->tweeningChanged.AddListener([self](bool on) {
      if (!self) return;
      if (auto& f = self->TweeningChangedFunc(); f.live()) f.Call(on);
    });
  return list;
}

// Creates the instance on first use. A failed creation is not remembered, so each later call tries
// again. The result refers to the member itself and becomes null when OnDestroy resets it.
const std::shared_ptr<engine::script::ScriptTable>& ScrollController::LuaInstance() {
  if (!_luaInstance)
    _luaInstance = ScriptInstance::Create(module, "ScrollController.GetInstance Exception, not found Module:",
                                          "CellView.GetInstance Exception, Get LuaFunction '{0}' failed:\n{1}",
                                          "ScrollController.GetInstance Exception, not found Module.New",
                                          "ScrollController.GetInstance Exception, invalid instance");
  return _luaInstance;
}

// Fills the slot from the instance while it holds no live function, so a function the script lacks
// is looked up again at every call. The returned slot may still be empty, which is why callers
// test live() before calling.
ScriptFunction& ScrollController::Cached(ScriptFunction& slot, std::string_view name, std::string_view format) {
  if (!slot.live()) {
    const auto& instance = LuaInstance();
    if (instance) slot = ScriptInstance::Fetch(instance, name, format);
  }
  return slot;
}

ScriptFunction& ScrollController::NumCellFunc() {
  return Cached(_numCellFunc, "GetNumberOfCells", "CellView.NumCellFunc Exception, Get LuaFunction '{0}' failed:\n{1}");
}
ScriptFunction& ScrollController::CellSizeFunc() {
  return Cached(_cellSizeFunc, "GetCellViewSize",
                "CellView.CellSizeFunc Exception, Get LuaFunction '{0}' failed:\n{1}");
}
ScriptFunction& ScrollController::ScrolledFunc() {
  return Cached(_scrolledFunc, "OnScrollerScrolled",
                "CellView.ScrolledFunc Exception, Get LuaFunction '{0}' failed:\n{1}");
}
ScriptFunction& ScrollController::SnappedFunc() {
  return Cached(_snappedFunc, "OnScrollerSnapped",
                "CellView.SnappedFunc Exception, Get LuaFunction '{0}' failed:\n{1}");
}
ScriptFunction& ScrollController::ScrollingChangedFunc() {
  return Cached(_scrollingChangedFunc, "OnScrollingChanged",
                "CellView.ScrollingChangedFunc Exception, Get LuaFunction '{0}' failed:\n{1}");
}
ScriptFunction& ScrollController::TweeningChangedFunc() {
  return Cached(_tweeningChangedFunc, "OnTweeningChanged",
                "CellView.TweeningChangedFunc Exception, Get LuaFunction '{0}' failed:\n{1}");
}

// A script without the function gives 0, an empty list.
int ScrollController::GetNumberOfCells(engine::ScrollList&) {
  auto& f = NumCellFunc();
  return f.live() ? f.CallAs<int32_t>(LuaInstance()) : 0;
}

// Data index 0 reaches the script as 1, followed by the list's direction so that the script can
// choose width or height.
float ScrollController::GetCellViewSize(engine::ScrollList&, int dataIndex) {
  auto& f = CellSizeFunc();
  return f.live() ? f.CallAs<float>(LuaInstance(), dataIndex + 1, Direction()) : 0;
}

// Takes a cell for the template from the list and has its script fill it before handing it back.
// The result is null when the list's cell is not a MyCellView.
engine::ScrollCell* ScrollController::GetCellView(engine::ScrollList& list, int dataIndex, int) {
  auto* cell = dynamic_cast<MyCellView*>(list.GetCellView(_cell.get()));
  if (cell) cell->FlushCellView(dataIndex + 1);
  return cell;
}

void ScrollController::OnCellVisibility(engine::ScrollCell* c, bool visible) {
  MyCellView* cell = c && c->gameObject() ? c->gameObject()->GetComponent<MyCellView>() : nullptr;
  if (!cell) return;
  switch (visibleChanged) {
    case Visible::NONE: break;
    case Visible::VISIBLE:
      if (visible) cell->OnVisible();
      break;
    case Visible::INVISIBLE:
      if (!visible) cell->OnInVisible();
      break;
    case Visible::BOTH:
      if (visible)
        cell->OnVisible();
      else
        cell->OnInVisible();
      break;
    // A number outside the named values throws instead of passing silently.
    default: throw std::out_of_range("visibleChanged");
  }
}

// Needs _scroller to be set already, which StartScrollView does through Scroller(). A null cell
// keeps the template of an earlier call, while a cell without a MyCellView clears it and ends in
// the error below.
void ScrollController::SetData(engine::GameObject* cell, int32_t count) {
  const auto& instance = LuaInstance();
  if (!instance) {
    engine::Log::Error("ScrollerController.SetData failed, invalid instance");
    return;
  }
  if (cell) _cell = cell->GetComponent<MyCellView>();
  if (!_cell) {
    engine::Log::Error("ScrollerController.InitScrollView failed, not found 'CellView'");
    return;
  }
  _scroller->set_dataSource(this);
  instance->RawSet("dataCount", count);
  instance->RawSet("cell", cell ? ScriptValue(cell) : ScriptValue());
}

// Changes only the script's field; the list is not told, so a refresh or reload has to follow.
void ScrollController::SetCount(int32_t count) {
  const auto& instance = LuaInstance();
  if (!instance) {
    engine::Log::Error("ScrollerController.SetCount failed, invalid instance");
    return;
  }
  instance->RawSet("dataCount", count);
}

void ScrollController::StartScrollView(engine::GameObject* cell, int32_t count) {
  engine::ScrollList* list = Scroller();
  if (!list) {
    engine::Log::Error("ScrollController.StartScrollView Exception, Scroller is null");
    return;
  }
  // Comes before the reload so that script functions called during it can read the new dataCount.
  SetData(cell, count);
  list->ReloadData();
}

void ScrollController::FlushScrollView(int32_t oldIndex, int32_t newIndex) {
  engine::ScrollList* list = Scroller();
  if (!list) {
    engine::Log::Error("ScrollController.FlushScrollView Exception, Scroller is null");
    return;
  }
  // Script indices 1 and 3 become 0 and 2 for the list; a 0 arrives there as -1.
  list->RefreshActiveCellViews(oldIndex - 1, newIndex - 1);
}

void ScrollController::UpdateScrollView(int32_t count, int32_t oldIndex, int32_t newIndex) {
  if (!Scroller()) {
    engine::Log::Error("ScrollController.UpdateScrollView Exception, Scroller is null");
    return;
  }
  // The list is checked before this write, so a missing list leaves the old count in place, and
  // the count is written before the refresh that may depend on it.
  SetCount(count);
  FlushScrollView(oldIndex, newIndex);
}

void ScrollController::JumpTo(int32_t index, float scrollerOffset, float cellOffset, bool useSpacing, int32_t tweenType,
                              float tweenTime) {
  // Tests the cached list and does no lookup, so a jump before the first successful Scroller()
  // call is logged and dropped.
  if (!_scroller) {
    engine::Log::Error("ScrollController.JumpTo Exception, Scroller is null");
    return;
  }
  _scroller->JumpToDataIndex(index - 1, scrollerOffset, cellOffset, useSpacing, tweenType, tweenTime);
}

void ScrollController::JumpTo(int32_t index, float scrollerOffset, float cellOffset, bool useSpacing, int32_t tweenType,
                              float tweenTime, Function func, ScriptValue arg) {
  // Wrapped before the check so that both paths release the script function through Dispose.
  // Without a list it is disposed of uncalled; otherwise the shared pointer keeps it alive inside
  // the lambda until the list runs it.
  auto callback = std::make_shared<LuaFramework::LuaCallback>(std::move(func), std::move(arg));
  if (!_scroller) {
    engine::Log::Error("ScrollController.JumpTo Exception, Scroller is null");
    callback->Dispose();
    return;
  }
  _scroller->JumpToDataIndex(index - 1, scrollerOffset, cellOffset, useSpacing, tweenType, tweenTime, [callback] {
    callback->Call();
    callback->Dispose();
  });
}

void ScrollController::RecycleAllCells() {
  if (_scroller) _scroller->RecycleAllCells();
}

// Gives -1 until the list has been found.
int32_t ScrollController::Direction() const { return _scroller ? static_cast<int32_t>(_scroller->direction()) : -1; }

// Uses _luaInstance directly, since LuaInstance() would create an instance merely to destroy it.
// The cell field is cleared before the script's Destroy runs, and the instance and cached
// functions are let go only afterwards, because Destroy still receives the instance.
void ScrollController::OnDestroy() {
  if (_luaInstance && _luaInstance->live()) {
    _luaInstance->RawSet("cell", ScriptValue());
    ScriptFunction destroy = ScriptInstance::Fetch(
        _luaInstance, "Destroy", "ScrollController.Destroy Exception, Get LuaFunction '{0}' failed:\n{1}");
    if (destroy.live()) destroy.Call(_luaInstance);
  }
  _luaInstance.reset();
  _numCellFunc.Release();
  _cellSizeFunc.Release();
  _scrolledFunc.Release();
  _snappedFunc.Release();
  _scrollingChangedFunc.Release();
  _tweeningChangedFunc.Release();
}
