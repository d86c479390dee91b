// The brush: actions applied and reverted, the history, the tileset preview.

#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/tilemap/TileBrush.h"
#include "tests/game/tilemap/TileMapFixture.h"

#include <gtest/gtest.h>

namespace tilemap_tests {
namespace {

class TileBrushTest : public TileMapFixture {
 protected:
  // The tests address these layers by index: 0 ground, 1 overlay, 2 objects, 3 fog. Ground cells
  // start out as tile 1, the value an undo has to bring back.
  TileMap& Map() {
    return Load(4, 4,
                {MakeLayer("g", eLayerType::Ground, {-16, 1}), MakeLayer("o", eLayerType::Overlay, {-16, -1}),
                 MakeLayer("obj", eLayerType::Objects), MakeLayer("fog", eLayerType::FogOfWar)});
  }
  // Only records a change to row 0 of the ground layer; the map stays as it is until the brush
  // performs the action.
  std::shared_ptr<TileAction> Paint(TileMap& m, int x, int id) {
    auto a = std::make_shared<TileAction>();
    a->Push(m, x, 0, id, 0);
    return a;
  }
};

TEST_F(TileBrushTest, ANewActionAfterUndosDropsTheRedoTail) {
  TileMap& m = Map();
  TileBrush* brush = TileBrush::Instance();
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->gameObject()->name(), "BrushGizmo");
  auto a = Paint(m, 0, 10), b = Paint(m, 1, 11), c = Paint(m, 2, 12), d = Paint(m, 3, 13);
  brush->PerformAction(a);
  brush->PerformAction(b);
  brush->PerformAction(c);
  EXPECT_EQ(m.GetAutoTile(2, 0, 0).Id, 12);
  brush->UndoAction();
  brush->UndoAction();
  EXPECT_EQ(m.GetAutoTile(1, 0, 0).Id, 1);
  EXPECT_EQ(m.GetAutoTile(2, 0, 0).Id, 1);
  brush->PerformAction(d);
  // Three actions put the index at 2 and two undos bring it to 0. Performing d then cuts b and c
  // off behind a and moves the index to 1, so the redo below finds nothing to do.
  EXPECT_EQ(brush->history(), (std::vector<std::shared_ptr<TileAction>>{a, d}));
  EXPECT_EQ(brush->actionIndex(), 1);
  brush->RedoAction();
  EXPECT_EQ(brush->actionIndex(), 1);
  EXPECT_EQ(m.GetAutoTile(1, 0, 0).Id, 1);
  EXPECT_EQ(m.GetAutoTile(3, 0, 0).Id, 13);
}

TEST_F(TileBrushTest, UndoAndRedoStopAtTheEndsOfTheHistory) {
  TileMap& m = Map();
  TileBrush* brush = TileBrush::Instance();
  brush->PerformAction(Paint(m, 0, 7));
  brush->RedoAction();  // nothing after the last
  EXPECT_EQ(brush->actionIndex(), 0);
  brush->UndoAction();
  brush->UndoAction();  // nothing before the first
  // An index of -1 means that no action is applied; the redo below moves from there to action 0.
  EXPECT_EQ(brush->actionIndex(), -1);
  EXPECT_EQ(m.GetAutoTile(0, 0, 0).Id, 1);
  brush->RedoAction();
  EXPECT_EQ(m.GetAutoTile(0, 0, 0).Id, 7);
}

TEST_F(TileBrushTest, PushSkipsFogObjectsInvisibleAndUnknownLayers) {
  TileMap& m = Map();
  m.MapLayers[1].Visible = false;
  TileAction a;
  // Layers 2 and 3 hold objects and fog, layer 1 was just hidden and layer 9 doesn't exist. The
  // last push names the valid ground layer but is dropped for its tile id of -2.
  a.Push(m, 0, 0, 5, 2);
  a.Push(m, 0, 0, 5, 3);
  a.Push(m, 0, 0, 5, 1);
  a.Push(m, 0, 0, 5, 9);
  a.Push(m, 0, 0, -2, 0);
  EXPECT_TRUE(a.aTileData.empty());
}

TEST_F(TileBrushTest, BecomeOverlayMovesChangesUpAndDropsEmptyOnes) {
  TileAction a;
  // The first entry holds tile 5 on layer 0 and moves to layer 1. The other two hold tile -1 and
  // are removed, whichever layer they were on.
  a.aTileData = {{0, 0, 5, 0, -1}, {1, 0, -1, 1, -1}, {2, 0, -1, 0, -1}};
  a.BecomeOverlay(0);
  ASSERT_EQ(a.aTileData.size(), 1u);
  EXPECT_EQ(a.aTileData[0].Tile_layer, 1);
  EXPECT_EQ(a.aTileData[0].Tile_type, 5);
}

TEST_F(TileBrushTest, ATilesetSelectionBecomesOneRowOfPreviewPartsAndChanges) {
  tileset->AutotileCollType[4] = eTileCollisionType::OVERLAY;
  Map();
  TileBrush* brush = TileBrush::Instance();
  // The ends are given in reverse and still produce ascending tiles: 3 to 10 inclusive makes 8
  // changes, with tile 4 at index 1 and the last preview part numbered 7.
  brush->RefreshBrushGizmoFromTileset(10, 3);
  ASSERT_TRUE(brush->BrushAction);
  const auto& changes = brush->BrushAction->aTileData;
  ASSERT_EQ(changes.size(), 8u);
  EXPECT_EQ(changes.front().Tile_type, 3);
  EXPECT_EQ(changes.back().Tile_type, 10);
  EXPECT_EQ(changes[1].Tile_layer, 1);  // tile 4 is an overlay tile: the first overlay layer
  EXPECT_EQ(changes[0].Tile_layer, 0);
  EXPECT_EQ(brush->transform()->childCount(), 8);
  auto* part = brush->transform()->Find("BrushGizmoPart7")->gameObject()->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(part->sortingOrder(), 50);
  // This is 160 / 255, a partly transparent preview.
  EXPECT_FLOAT_EQ(part->color().a, 0.627451f);
  EXPECT_TRUE(engine.log().Contains("brush idx:3 MyAuto AutoTileRects:64"));
  EXPECT_TRUE(engine.log().Contains("索引:3 没有alpha"));
  brush->Clear();
  // The preview parts are counted only after a frame has passed, which gives their removal time to
  // take effect.
  engine.Step();
  EXPECT_EQ(brush->transform()->childCount(), 0);
  EXPECT_FALSE(brush->BrushAction);
}

TEST_F(TileBrushTest, TheGizmoSnapsToCells) {
  Map();
  TileBrush* brush = TileBrush::Instance();
  // With cells 0.64 wide this is column 2.3 and row 1.6, as rows run towards negative y. Both are
  // cut down to (2, 1); rounding would give row 2.
  brush->UpdateBrushGizmo({0.64f * 2.3f, -0.64f * 1.6f, 0});
  EXPECT_EQ(brush->transform()->position().z, 1);
  EXPECT_EQ(brush->BrushTilePos, engine::Vector2(2, 1));
}

}  // namespace
}  // namespace tilemap_tests
