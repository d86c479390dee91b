/*
 * Derives a cell's id, row, column and centre from its cube coordinate, and range-checks numeric
 * status writes.
 */
#include "game/mine/HexNode.h"

#include "engine/core/Log.h"

namespace Mine {

// col undoes the row shift: q -1 in row 3 is column 0.
HexNode::HexNode(int32_t q, int32_t r) : id(Hex(q, r).ID()), hex(q, r), row(r), col(q + r / 2) {
  position = hexToPosition();
}

engine::Vector2 HexNode::hexToPosition() const {
  // One step in q adds 32 * 1.1875 / 100 = 0.38, one in r half of that.
  float x = (sHeight / 2) * sHwRatio * (static_cast<float>(hex.q) + static_cast<float>(hex.r) / 2) / sScale;
  float y = -(sHeight / 2) * 1.5f * static_cast<float>(hex.r) / sScale;
  return {x, y};
}

void HexNode::SetNodeStatus(int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  if (u > 3) {
    engine::Log::Error("SetNodeStatus error,status:" + std::to_string(value));
    u = 0;
  }
  status = static_cast<NodeStatus>(u);
}

}  // namespace Mine
