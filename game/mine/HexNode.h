#pragma once
// HexNode: one cell of the mine field: its cube coordinate, row and column,
// status, and centre in map-local world units (pointy-topped layout, rows
// 0.48 apart growing downward, cells 0.38 apart, odd rows shifted by 0.19).

#include "engine/core/Vector.h"
#include "game/mine/Hex.h"
#include "game/mine/HexObject.h"
#include "game/mine/NodeStatus.h"

#include <cstdint>
#include <map>

namespace Mine {

class HexNode {
 public:
  static constexpr float sHeight = 64;  // cell height in art pixels
  static constexpr float sWidth = 38;   // cell width in art pixels
  static constexpr float sScale = 100;  // art pixels per world unit
  static constexpr float sHwRatio = 1.1875f;
  static constexpr float sHalfHeightUnit = 0.32f;
  static constexpr float sHalfWidthUnit = 0.19f;

  HexNode(int32_t q, int32_t r);

  // The centre computed from the coordinate (the constructor stores it).
  engine::Vector2 hexToPosition() const;

  // Stores status; a value outside 0..3 (taken as unsigned, so negatives too)
  // logs "SetNodeStatus error,status:" with the value and stores Untapped.
  void SetNodeStatus(int32_t status);
  void MakeUntapped() { status = NodeStatus::Untapped; }
  void MakeWalked() { status = NodeStatus::Walked; }
  void MakeStand() { status = NodeStatus::Stand; }
  void MakeAround() { status = NodeStatus::Around; }

  engine::Vector2 LocalPosition() const { return position; }
  const std::map<int32_t, HexObject>& Objects() const { return objects; }

  int32_t id = -1;
  Hex hex;
  int32_t terrain = 0;  // carried for scripts' data; the map never reads it
  int32_t row = 0;
  int32_t col = 0;
  NodeStatus status = NodeStatus::Untapped;
  engine::Vector2 position;
  std::map<int32_t, HexObject> objects;
};

}  // namespace Mine
