#pragma once
// TileBrush: paints TileActions on the live map with an undo and redo history,
// and shows what it would paint as a translucent preview snapped to cells.
// Editing tools drive it; the game itself never paints.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "game/tilemap/TileAction.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
}

namespace TileWorld {

class TileMap;

class TileBrush : public engine::Behaviour {
  ENGINE_TYPE(TileBrush)

 public:
  // The brush of the live map, created on first use under the map's object as
  // "BrushGizmo"; null without a live map.
  static TileBrush* Instance();

  TileMap* MyAutoTileMap() const { return map_.get(); }
  void set_MyAutoTileMap(TileMap* map);
  std::unique_ptr<TileAction> BrushAction;
  engine::Vector2 BrushTilePos;
  bool IsRefreshMinimapEnabled = false;
  int SelectedLayer = 0;
  bool SmartBrushEnabled = true;

  int actionIndex() const { return m_actionIdx; }
  const std::vector<std::shared_ptr<TileAction>>& history() const { return m_actionsHistoric; }

  void PerformAction(std::shared_ptr<TileAction> action);
  void UndoAction();
  void RedoAction();
  void UpdateBrushGizmo(engine::Vector3 mousePos);
  void Clear();
  void RefreshBrushGizmo(int tile_start_x, int tile_start_y, int tile_end_x, int tile_end_y, int dragEndTileX,
                         int dragEndTileY, bool isCtrlKeyHold);
  void RefreshBrushGizmoFromTileset(int tilesetSelStart, int tilesetSelEnd);

  void OnDestroy() override;

 private:
  // The preview part number n, created when missing, showing tile rectangle
  // partsIdx of the atlas.
  engine::GameObject* Part(int n, int partsIdx, engine::Vector3 localPosition, engine::Color tint, bool keepZ);
  void DropPartsFrom(int used);

  engine::Ref<TileMap> map_;
  int m_actionIdx = -1;
  std::vector<std::shared_ptr<TileAction>> m_actionsHistoric;
};

}  // namespace TileWorld
