/*
 * Fills the cell list and its id index together, row by row, then replaces the child object that
 * draws them. Lookups and neighbour queries go through the index to a position in the list. Cell
 * pointers handed out are valid only until the next BuildMap, which clears the list.
 */
#include "game/mine/HexMap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"

namespace Mine {

void HexMap::BuildMap(int32_t _rows, int32_t _columns, const std::string&) {
  nodes_.clear();
  index_.clear();
  rows = _rows;
  columns = _columns;
  if (_rows > 0 && _columns > 0) {
    nodes_.reserve(static_cast<size_t>(_rows) * static_cast<size_t>(_columns));
    index_.reserve(nodes_.capacity());
  }
  for (int32_t r = 0; r < _rows; ++r) {
    // Every second row starts one q lower, which keeps the field rectangular: with 121 columns,
    // row 3 has shift 1 and runs q from -1 to 119.
    const int32_t shift = r / 2;
    for (int32_t q = -shift; q < _columns - shift; ++q) {
      HexNode node(q, r);
      // The list size before the push is the new cell's position, so a rejected duplicate leaves
      // both containers in step. With 1001 columns, q 1000 in row 0 and q 0 in row 1 would share
      // the id 1000.
      if (!index_.emplace(node.id, static_cast<uint32_t>(nodes_.size())).second) {
        engine::Log::Error("HexMap.BuildMap failed, duplicate cell id:" + std::to_string(node.id));
        continue;
      }
      nodes_.push_back(std::move(node));
    }
  }

  if (TileChunk* old = chunk_.get()) engine::Object::DestroyImmediate(old->gameObject());
  chunk_.reset();

  engine::GameObject* go = engine::GameObject::Create("tilechunk", transform());
  go->transform()->set_localScale({1, 1, 1});
  go->transform()->set_localPosition({0, 0, 0});
  TileChunk* chunk = go->AddComponent<TileChunk>();
  chunk_ = chunk;
  chunk->Configure(this);
  go->transform()->set_rotation(engine::Quaternion::Euler(0, 0, rot));
  chunk->SetSortingOrder(1);
  go->set_layer(engine::LayerMask::NameToLayer("Mine"));
  Refresh();
}

void HexMap::Refresh() {
  if (TileChunk* c = chunk_.get()) c->RefreshTileData();
}

HexNode* HexMap::FindNode(int32_t id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &nodes_[it->second];
}

const HexNode* HexMap::FindNode(int32_t id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &nodes_[it->second];
}

// HexDir counts from 1 and the offset table from 0, hence the minus one: dir 1 from cell 0 leads
// to cell 1.
HexNode* HexMap::GetNeighbour(const HexNode& node, int dir) { return FindNode(Hex::Neighbor(node.hex, dir - 1).ID()); }

HexNode* HexMap::GetNeighbour(int32_t id, int dir) {
  HexNode* node = FindNode(id);
  return node ? GetNeighbour(*node, dir) : nullptr;
}

std::vector<HexNode*> HexMap::GetNeighbours(const HexNode& node) {
  std::vector<HexNode*> out;
  for (int i = 0; i < 6; ++i)
    if (HexNode* n = FindNode(Hex::Neighbor(node.hex, i).ID())) out.push_back(n);
  return out;
}

}  // namespace Mine
