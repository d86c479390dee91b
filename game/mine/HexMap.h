#pragma once
// HexMap: the mine field on its scene object: the cells of a rows x columns
// rectangle in odd-row-offset layout, kept in build order (row-major) and
// found by id, and the child "tilechunk" whose mesh draws them, turned by rot
// degrees about the view axis. BuildMap replaces every cell and the chunk.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Material.h"
#include "game/mine/HexNode.h"
#include "game/mine/TileChunk.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Mine {

class HexMap final : public engine::Behaviour {
  ENGINE_TYPE(HexMap)

 public:
  float rot = 85;
  int32_t rows = 5;
  int32_t columns = 5;
  engine::Ref<engine::Material> material;

  void set_rot(float v) { rot = v; }
  void set_material(engine::Material* m) { material = m; }

  // Builds the cells (statuses Untapped) and a new chunk, destroying the old
  // chunk's object at once, then fills the mesh. The path is not used. A cell
  // whose id an earlier cell of the build already has (only possible beyond
  // 1000 columns) is logged and left out.
  void BuildMap(int32_t rows, int32_t columns, const std::string& filePath = {});
  // Redraws the mesh from the cells' statuses; nothing without a chunk.
  void Refresh();

  // The cell beside node (or beside the cell id) in HexDir direction dir, or
  // null when there is none. dir outside 1..6 throws std::out_of_range.
  HexNode* GetNeighbour(const HexNode& node, int dir);
  HexNode* GetNeighbour(int32_t id, int dir);
  // The existing neighbours for direction indices 0..5, in that order.
  std::vector<HexNode*> GetNeighbours(const HexNode& node);

  // Every cell, in build order.
  const std::vector<HexNode>& Nodes() const { return nodes_; }
  std::vector<HexNode>& Nodes() { return nodes_; }
  // The cell with this id, or null.
  HexNode* FindNode(int32_t id);
  const HexNode* FindNode(int32_t id) const;

  TileChunk* chunk() const { return chunk_.get(); }

 private:
  std::vector<HexNode> nodes_;
  std::unordered_map<int32_t, uint32_t> index_;  // id -> position in nodes_
  engine::Ref<TileChunk> chunk_;
};

}  // namespace Mine
