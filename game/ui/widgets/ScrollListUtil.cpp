/*
 * Forwards each script call to the ScrCtrl on the given object, looked up anew every time, so
 * nothing is kept between calls.
 */
#include "game/ui/widgets/ScrollListUtil.h"

#include "engine/core/GameObject.h"
#include "game/ui/widgets/ScrCtrl.h"

namespace {
ScrCtrl* Find(engine::GameObject* go) { return go ? go->GetComponent<ScrCtrl>() : nullptr; }
}  // namespace

void ScrollListUtil::StartScrollView(engine::GameObject* targetScrCtrlGo, engine::GameObject* cellPrefab,
                                     Function setPrefab, int32_t totalNum) {
  if (ScrCtrl* c = Find(targetScrCtrlGo)) c->StartScrollView(cellPrefab, std::move(setPrefab), totalNum);
}

void ScrollListUtil::FreshScrollView(engine::GameObject* targetScrCtrlGo, int32_t totalNum, int32_t index,
                                     int32_t newIndex) {
  if (ScrCtrl* c = Find(targetScrCtrlGo)) c->FreshScrollView(totalNum, index, newIndex);
}

void ScrollListUtil::JumpToDataIndex(engine::GameObject* targetScrCtrlGo, int32_t num, float tweenTime,
                                     float scrollerOffset, float cellOffset) {
  ScrCtrl* c = Find(targetScrCtrlGo);
  if (!c) return;
  // With num 12031 the data index is 12031 / 1000 - 1 = 11, the tween type 31 / 10 = 3, and 31 mod
  // 10 = 1 turns spacing on. The thousands part is therefore 1-based, and a tween type fits only
  // up to 99.
  PackedJump j = Decode(num);
  c->JumpToDateIndex(j.dataIndex, scrollerOffset, cellOffset, j.useSpacing, j.tweenType, tweenTime);
}

void ScrollListUtil::RecycleAllCells(engine::GameObject* go) {
  if (ScrCtrl* c = Find(go)) c->RecycleAllCells();
}
