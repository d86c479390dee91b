#pragma once
// ScrollListUtil: the list operations scripts call as LuaFramework.Util
// functions. Each finds the ScrCtrl on the given object and does nothing when
// the object or its ScrCtrl is missing.

#include "engine/script/ScriptFunction.h"

#include <cstdint>
#include <memory>

namespace engine {
class GameObject;
}

class ScrollListUtil {
 public:
  using Function = std::shared_ptr<engine::script::ScriptFunction>;

  static void StartScrollView(engine::GameObject* targetScrCtrlGo, engine::GameObject* cellPrefab, Function setPrefab,
                              int32_t totalNum);
  static void FreshScrollView(engine::GameObject* targetScrCtrlGo, int32_t totalNum, int32_t index, int32_t newIndex);
  // num packs the jump: data index = num / 1000 - 1, tween type = (num mod
  // 1000) / 10, use spacing = (num mod 1000) mod 10 is not 0.
  static void JumpToDataIndex(engine::GameObject* targetScrCtrlGo, int32_t num, float tweenTime, float scrollerOffset,
                              float cellOffset);
  static void RecycleAllCells(engine::GameObject* go);

  struct PackedJump {
    int32_t dataIndex;
    int32_t tweenType;
    bool useSpacing;
  };
  static PackedJump Decode(int32_t num) { return {num / 1000 - 1, (num % 1000) / 10, (num % 1000) % 10 != 0}; }
};
