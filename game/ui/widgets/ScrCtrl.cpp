/*
 * Answers a scroll list's questions from a stored count, a template cell and a script fill
 * function. Starting the view binds these to the list on the parent object; the refresh, jump and
 * recycle calls then act on that bound list.
 */
#include "game/ui/widgets/ScrCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

void ScrCtrl::StartScrollView(engine::GameObject* cellPrefab, Function fill, int32_t count) {
  engine::Transform* parent = transform() ? transform()->parent() : nullptr;
  scroller = parent ? parent->gameObject()->GetComponent<engine::ScrollList>() : nullptr;
  if (scroller) scroller->set_dataSource(this);
  cellViewPrefab = cellPrefab ? cellPrefab->GetComponent<CellView>() : nullptr;
  setPrefab = std::move(fill);
  totalCellCount = count;
  // The reload comes last because the list's questions are answered from the template, function
  // and count stored above.
  if (scroller) scroller->ReloadData();
}

void ScrCtrl::FreshScrollView(int32_t count, int32_t d, int32_t nd) {
  if (!scroller) {
    engine::Log::Error("错误：Scroller 未初始化！");
    return;
  }
  // A negative count, such as -1, keeps the present one and only refreshes.
  if (count >= 0) totalCellCount = count;
  scroller->RefreshActiveCellViews(d, nd);
}

void ScrCtrl::JumpToDateIndex(int32_t dataIndex, float scrollerOffset, float cellOffset, bool useSpacing,
                              int32_t tweenType, float tweenTime) {
  if (scroller) scroller->JumpToDataIndex(dataIndex, scrollerOffset, cellOffset, useSpacing, tweenType, tweenTime);
}

void ScrCtrl::RecycleAllCells() {
  if (scroller) scroller->RecycleAllCells();
}

int ScrCtrl::GetNumberOfCells(engine::ScrollList&) { return totalCellCount; }

float ScrCtrl::GetCellViewSize(engine::ScrollList& list, int) {
  CellView* templ = cellViewPrefab.get();
  if (!templ || !templ->transform()->isRect()) return 0;
  engine::Rect r = static_cast<engine::RectTransform*>(templ->transform())->rect();
  // The size is measured along the scroll direction: a 200 by 80 template counts as 200 in a
  // horizontal list and 80 otherwise.
  return list.direction() == engine::ScrollList::Direction::Horizontal ? r.width : r.height;
}

engine::ScrollCell* ScrCtrl::GetCellView(engine::ScrollList& list, int dataIndex, int) {
  engine::ScrollCell* cell = list.GetCellView(cellViewPrefab.get());
  // Without a live fill function the cell is still returned, just not filled.
  if (cell && setPrefab && setPrefab->live()) setPrefab->Call(cell->gameObject(), dataIndex);
  return cell;
}
