#pragma once
// ScrCtrl: a small list data source on a child of the list object. It keeps
// the item count itself, sizes every item like the template and calls one
// script function (the fill function) with each new cell's object and its
// 0-based item index. Scripts reach it through Util's list operations
// (ScrollListUtil). Main thread only.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptFunction.h"
#include "engine/scroll/ScrollDataSource.h"
#include "engine/scroll/ScrollList.h"
#include "game/ui/widgets/CellView.h"

#include <cstdint>
#include <memory>

namespace engine {
class GameObject;
}

class ScrCtrl final : public engine::Behaviour, public engine::ScrollDataSource {
  ENGINE_TYPE(ScrCtrl)

 public:
  using Function = std::shared_ptr<engine::script::ScriptFunction>;

  ScrCtrl() = default;

  engine::Ref<engine::ScrollList> scroller;
  engine::Ref<CellView> cellViewPrefab;
  int32_t totalCellCount = 0;
  Function setPrefab;

  // Binds the list on the parent object to this source, the template's
  // CellView, the fill function and the count, then reloads the list.
  void StartScrollView(engine::GameObject* cellPrefab, Function fill, int32_t count);
  // A count of 0 or more replaces the item count; then the anchored refresh
  // (d, nd) of the list, indices unchanged.
  void FreshScrollView(int32_t count, int32_t d, int32_t nd);
  void JumpToDateIndex(int32_t dataIndex, float scrollerOffset, float cellOffset, bool useSpacing, int32_t tweenType,
                       float tweenTime);
  void RecycleAllCells();

  int GetNumberOfCells(engine::ScrollList& list) override;
  float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
  engine::ScrollCell* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;
};
