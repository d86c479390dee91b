#pragma once
// ScrollController: the data source of a recycling list (the ScrollList on the
// same object) run by a script. It makes an instance of the script module
// named by module on first use and asks it for the item count
// ("GetNumberOfCells") and sizes ("GetCellViewSize"); each cell is a
// MyCellView made from the template given to StartScrollView. List events
// selected by the settings are forwarded to the instance's functions. Every
// index scripts see is 1-based; the list control counts from 0.
//
// Failures are logged with fixed lines and change nothing. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"
#include "engine/script/ScriptValue.h"
#include "engine/scroll/ScrollDataSource.h"
#include "engine/scroll/ScrollList.h"
#include "game/ui/widgets/MyCellView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}

class ScrollController final : public engine::Behaviour, public engine::ScrollDataSource {
  ENGINE_TYPE(ScrollController)

 public:
  enum class Visible { NONE = 0, VISIBLE = 1, INVISIBLE = 2, BOTH = 3 };
  using Function = std::shared_ptr<engine::script::ScriptFunction>;

  ScrollController() = default;

  std::string module = "Scroller";
  Visible visibleChanged = Visible::NONE;
  bool scrolled = false;
  bool snapped = false;
  bool scrollingChanged = false;
  bool scrollTweeningChanged = false;
  void set_module(std::string m) { module = std::move(m); }
  void set_visibleChanged(Visible v) { visibleChanged = v; }
  void set_scrolled(bool v) { scrolled = v; }
  void set_snapped(bool v) { snapped = v; }
  void set_scrollingChanged(bool v) { scrollingChanged = v; }
  void set_scrollTweeningChanged(bool v) { scrollTweeningChanged = v; }

  // The list control on this object, found (and subscribed to) on first use.
  engine::ScrollList* Scroller();
  // The script instance, made on first use; null until that succeeds.
  const std::shared_ptr<engine::script::ScriptTable>& LuaInstance();
  engine::script::ScriptFunction& NumCellFunc();
  engine::script::ScriptFunction& CellSizeFunc();
  engine::script::ScriptFunction& ScrolledFunc();
  engine::script::ScriptFunction& SnappedFunc();
  engine::script::ScriptFunction& ScrollingChangedFunc();
  engine::script::ScriptFunction& TweeningChangedFunc();
  MyCellView* cell() const { return _cell.get(); }

  void StartScrollView(engine::GameObject* cell, int32_t count);
  void FlushScrollView() { FlushScrollView(0, 0); }
  void FlushScrollView(int32_t oldIndex, int32_t newIndex);
  void UpdateScrollView(int32_t count) { UpdateScrollView(count, 0, 0); }
  void UpdateScrollView(int32_t count, int32_t oldIndex, int32_t newIndex);
  void JumpTo(int32_t index) { JumpTo(index, 0.5f, 0.5f, false, 0, 0); }
  void JumpTo(int32_t index, int32_t tweenType, float tweenTime) {
    JumpTo(index, 0.5f, 0.5f, false, tweenType, tweenTime);
  }
  void JumpTo(int32_t index, float scrollerOffset, float cellOffset, bool useSpacing, int32_t tweenType,
              float tweenTime);
  // The completion calls func(arg), or func() when arg is nil; it is released
  // once the jump is over or replaced.
  void JumpTo(int32_t index, float scrollerOffset, float cellOffset, bool useSpacing, int32_t tweenType,
              float tweenTime, Function func, engine::script::ScriptValue arg);
  void RecycleAllCells();
  // 0 vertical, 1 horizontal, -1 while the list control has not been found.
  int32_t Direction() const;

  int GetNumberOfCells(engine::ScrollList& list) override;
  float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
  engine::ScrollCell* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

  void OnDestroy() override;

 private:
  void SetData(engine::GameObject* cell, int32_t count);
  void SetCount(int32_t count);
  void OnCellVisibility(engine::ScrollCell* cell, bool visible);
  engine::script::ScriptFunction& Cached(engine::script::ScriptFunction& slot, std::string_view name,
                                         std::string_view format);

  engine::Ref<engine::ScrollList> _scroller;
  engine::Ref<MyCellView> _cell;
  std::shared_ptr<engine::script::ScriptTable> _luaInstance;
  engine::script::ScriptFunction _numCellFunc, _cellSizeFunc, _scrolledFunc, _snappedFunc, _scrollingChangedFunc,
      _tweeningChangedFunc;
};
