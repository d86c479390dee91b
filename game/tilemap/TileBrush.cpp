/*
 * Shows the tile brush as child sprites and keeps the undo history of what it painted. Selecting
 * tiles in the tileset builds both the preview parts and a BrushAction with cells relative to the
 * brush, while previewing map cells builds parts alone. Parts are numbered children that get
 * reused between refreshes, and surplus ones are dropped at the end. PerformAction applies an
 * action and records it; m_actionIdx points at the last applied entry, or -1 when none is.
 */
#include "game/tilemap/TileBrush.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/Tileset.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace TileWorld {

using engine::Log;

namespace {
constexpr int kPartSortingOrder = 50;
engine::Ref<TileBrush>& InstanceSlot() {
  static engine::Ref<TileBrush> brush;
  return brush;
}
}  // namespace

// Creates the brush on first request as a child of the map, and returns null while there is no
// map.
TileBrush* TileBrush::Instance() {
  TileMap* map = TileMap::Instance();
  if (!map) return nullptr;
  auto& slot = InstanceSlot();
  if (!slot) {
    engine::GameObject* go = engine::GameObject::Create("BrushGizmo", map->transform());
    TileBrush* brush = go->AddComponent<TileBrush>();
    brush->set_MyAutoTileMap(map);
    slot = brush;
  }
  return slot.get();
}

void TileBrush::set_MyAutoTileMap(TileMap* map) { map_ = map; }

void TileBrush::OnDestroy() {
  // Clears the slot just for the registered brush, so destroying another one leaves it intact.
  if (InstanceSlot().get() == this) InstanceSlot() = nullptr;
}

void TileBrush::PerformAction(std::shared_ptr<TileAction> action) {
  if (!action) return;
  // A new action discards the undone ones: with five entries and index 2, entries 3 and 4 are
  // erased, the new one becomes entry 3 and the index follows.
  if (!m_actionsHistoric.empty() && m_actionIdx < static_cast<int>(m_actionsHistoric.size()) - 1)
    m_actionsHistoric.erase(m_actionsHistoric.begin() + (m_actionIdx + 1), m_actionsHistoric.end());
  m_actionsHistoric.push_back(action);
  ++m_actionIdx;
  if (TileMap* map = map_.get()) action->DoAction(*map);
}

void TileBrush::UndoAction() {
  // Pulls an index beyond the history back to the last entry, which also gives -1 for an empty
  // history.
  if (m_actionIdx >= static_cast<int>(m_actionsHistoric.size())) {
    Log::Warning(
        " AutoTileBrush.UndoAction: m_actionIdx >= m_actionsHistoric.Count will be set to m_actionsHistoric.Count - "
        "1 ");
    m_actionIdx = static_cast<int>(m_actionsHistoric.size()) - 1;
  }
  if (m_actionIdx < 0) return;
  if (TileMap* map = map_.get()) m_actionsHistoric[static_cast<size_t>(m_actionIdx)]->UndoAction(*map);
  // Moves back after the undo, so the entry just reverted is the next one RedoAction applies.
  --m_actionIdx;
}

void TileBrush::RedoAction() {
  if (m_actionIdx >= static_cast<int>(m_actionsHistoric.size()) - 1) return;
  ++m_actionIdx;
  if (TileMap* map = map_.get()) m_actionsHistoric[static_cast<size_t>(m_actionIdx)]->DoAction(*map);
}

void TileBrush::UpdateBrushGizmo(engine::Vector3 p) {
  TileMap* map = map_.get();
  Tileset* tileset = map ? map->tileset() : nullptr;
  if (!tileset) return;
  const float tw = tileset->TileWorldWidth(), th = tileset->TileWorldHeight();
  // Subtracting the remainder snaps to the tile grid. With tiles 0.32 wide and high, the point
  // (0.70, -0.70) snaps to (0.64, -0.64) and gives cell (2, 2): world y falls as the row grows.
  // The added 0.5 keeps a quotient such as 1.9999 from truncating to 1.
  engine::Vector3 snapped(p.x - std::fmod(p.x, tw), p.y - std::fmod(p.y, th), p.z + 1);
  transform()->set_position(snapped);
  BrushTilePos = engine::Vector2(std::trunc(snapped.x / tw + 0.5f), std::trunc(0.5f - snapped.y / th));
}

// Finds part n by name or creates it, then updates its sprite, colour and position. With keepZ the
// z of localPosition is ignored and the part's own is kept.
engine::GameObject* TileBrush::Part(int n, int partsIdx, engine::Vector3 localPosition, engine::Color tint,
                                    bool keepZ) {
  std::string name = "BrushGizmoPart" + std::to_string(n);
  engine::Transform* child = transform()->Find(name);
  engine::GameObject* go = child ? child->gameObject() : engine::GameObject::Create(name, transform());
  auto* renderer = go->GetComponent<engine::SpriteRenderer>();
  if (!renderer) renderer = go->AddComponent<engine::SpriteRenderer>();
  TileMap* map = map_.get();
  Tileset* tileset = map ? map->tileset() : nullptr;
  if (tileset && tileset->AtlasTexture() && partsIdx >= 0 &&
      static_cast<size_t>(partsIdx) < tileset->AutoTileRects.size()) {
    // Each update creates a new sprite, so the one it replaces is destroyed here to keep them from
    // piling up.
    if (engine::Sprite* old = renderer->sprite()) engine::Object::DestroyImmediate(old);
    auto* sprite = engine::Engine::Current().objects().Create<engine::Sprite>(
        tileset->AtlasTexture(), tileset->AutoTileRects[static_cast<size_t>(partsIdx)], engine::Vector2(0, 1),
        static_cast<float>(Tileset::PixelToUnits));
    renderer->set_sprite(sprite);
  }
  renderer->set_color(tint);
  renderer->set_sortingOrder(kPartSortingOrder);
  if (keepZ) localPosition.z = go->transform()->localPosition().z;
  go->transform()->set_localPosition(localPosition);
  return go;
}

// Removes parts numbered used or higher: 3 keeps parts 0 to 2, and 0 removes all. Children with
// other names are left alone. Walking backwards keeps the remaining indices valid if a child is
// detached on the way.
void TileBrush::DropPartsFrom(int used) {
  for (int i = transform()->childCount() - 1; i >= 0; --i) {
    engine::GameObject* child = transform()->GetChild(i)->gameObject();
    const std::string& name = child->name();
    const std::string prefix = "BrushGizmoPart";
    if (name.rfind(prefix, 0) != 0) continue;
    if (std::atoi(name.c_str() + prefix.size()) >= used) engine::Object::Destroy(child);
  }
}

void TileBrush::RefreshBrushGizmoFromTileset(int a, int b) {
  TileMap* map = map_.get();
  Tileset* tileset = map ? map->tileset() : nullptr;
  if (!map || !tileset) return;
  // At least 1, because the row and column counts below divide by it.
  const int perRow = std::max(tileset->TilesPerRow, 1);
  const int first = std::min(a, b), d = std::abs(a - b);
  // Treats the two ids as opposite corners of a block. With 8 per row, ids 10 and 19 differ by 9,
  // giving 2 rows and 2 columns: tiles 10, 11, 18 and 19.
  const int rows = d / perRow + 1, columns = d % perRow + 1;
  const float tw = tileset->TileWorldWidth(), th = tileset->TileWorldHeight();
  BrushAction = std::make_unique<TileAction>();
  int part = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int t = first + r * perRow + c;
      Log::Info(fmt::format("brush idx:{0} MyAuto AutoTileRects:{1}", t, tileset->AutoTileRects.size()));
      int partsIdx = -1;
      // Turns the tile id into an atlas rectangle index: its sub-tileset's offset plus its
      // position inside that sub-tileset. It stays -1 for ids beyond the loaded sub-tilesets.
      if (t >= 0 && static_cast<size_t>(t / Tileset::k_TilesPerSubTileset) < tileset->SubTilesets.size())
        partsIdx = tileset->SubTilesets[static_cast<size_t>(t / Tileset::k_TilesPerSubTileset)]->TilePartOffset +
                   t % Tileset::k_TilesPerSubTileset;
      // Rows go down in world space, hence the negative y, while BrushAction counts them upwards
      // from 0.
      Part(part++, partsIdx, engine::Vector3(c * tw, -r * th, 0), engine::Color(1, 1, 1, 0.627451f), false);
      int layer = SelectedLayer;
      if (SmartBrushEnabled) {
        const bool alpha = map->IsAutoTileHasAlpha(t);
        Log::Info(fmt::format("索引:{0} {1}alpha", t, alpha ? "有" : "没有"));
        const int overlay = map->FindFirstLayerIdx(eLayerType::Overlay, SelectedLayer);
        const bool overlayKind = t >= 0 && static_cast<size_t>(t) < tileset->AutotileCollType.size() &&
                                 tileset->AutotileCollType[static_cast<size_t>(t)] == eTileCollisionType::OVERLAY;
        // An overlay tile goes to the overlay layer if one is found. Otherwise a tile with alpha
        // goes one above the selected layer, so that the ground stays visible through it, and an
        // opaque one goes on the selected layer itself.
        if (overlay >= 0 && overlayKind)
          layer = overlay;
        else
          layer = alpha ? SelectedLayer + 1 : SelectedLayer;
      } else {
        Log::Info("没有使用Smart");
      }
      // Push may refuse the layer, in which case the part is still shown but painting leaves that
      // cell unchanged.
      BrushAction->Push(*map, c, r, t, layer);
    }
  }
  DropPartsFrom(part);
}

// Previews the tiles of an inclusive cell range, one part per filled visible layer. Holding ctrl
// leaves out the selected layer.
void TileBrush::RefreshBrushGizmo(int x0, int y0, int x1, int y1, int dragX, int dragY, bool ctrl) {
  TileMap* map = map_.get();
  Tileset* tileset = map ? map->tileset() : nullptr;
  int part = 0;
  if (map && tileset) {
    const float pw = tileset->TilePartWidth() / 100.0f * 2, ph = tileset->TilePartHeight() / 100.0f * 2;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int layer = 0; layer < map->GetLayerCount(); ++layer) {
          if (!map->MapLayers[static_cast<size_t>(layer)].Visible || (ctrl && layer == SelectedLayer)) continue;
          const Tile& tile = map->GetAutoTile(x, y, layer);
          if (tile.Id < 0) continue;
          // Offsets count from the drag cell: with dragX and dragY at 3, cell (5, 5) lands two
          // tiles right and two down.
          Part(part++, tile.TilePartsIdx, engine::Vector3(pw * (x - dragX), ph * (dragY - y), 0),
               engine::Color(0.7529412f, 0.7529412f, 0.7529412f, 0.7529412f), true);
        }
  }
  // Runs without a map too; part is then 0 and the whole preview disappears.
  DropPartsFrom(part);
}

void TileBrush::Clear() {
  // Cell (-1, -1) lies outside the map; with no tile there, no part is used and the old ones are
  // all dropped.
  RefreshBrushGizmo(-1, -1, -1, -1, -1, -1, false);
  BrushAction.reset();
}

}  // namespace TileWorld
