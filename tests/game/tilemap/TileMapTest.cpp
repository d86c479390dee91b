// The tile map component: cells, layers, collisions, positions and the chunks
// that draw them.

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/tilemap/TileChunk.h"
#include "game/tilemap/TileMapUtil.h"
#include "tests/game/tilemap/TileMapFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace tilemap_tests {
namespace {

// Drives a loaded tile map through its cell, layer, collision and position calls, then looks at
// the chunks and meshes built from it. Cells are addressed by column and row, with rows running
// down along negative y, and a cell's flat index is column + row * width. A changed cell marks its
// chunk in a queue, and the mesh follows when that queue is worked off by UpdateChunks or by a
// frame step. Many expected values sit just past an edge, where a wrong bound would return a
// neighbouring cell.
class TileMapTest : public TileMapFixture {};

TEST_F(TileMapTest, SetAutoTileClampsIdsAndIgnoresCellsOutsideTheMap) {
  TileMap& m = Load(4, 4, {MakeLayer("g", eLayerType::Ground, {-16, -1})});
  // The tileset has 64 tiles, so ids above 63 are cut to 63, and ids below -1 become -1, the empty
  // cell.
  m.SetAutoTile(1, 1, 500, 0);
  EXPECT_EQ(m.GetAutoTile(1, 1, 0).Id, 63);
  m.SetAutoTile(1, 1, -5, 0);
  EXPECT_EQ(m.GetAutoTile(1, 1, 0).Id, -1);
  EXPECT_EQ(m.GetAutoTile(1, 1, 0).TilesetIdx, 0);
  m.SetAutoTile(2, 1, 65 - 64, 0);
  EXPECT_EQ(m.GetAutoTile(2, 1, 0).Type, eTileType::OBJECTS);
  // Column 4 is one past the last and layer 1 does not exist. Both writes must be dropped without
  // touching another cell.
  m.SetAutoTile(4, 0, 3, 0);
  m.SetAutoTile(0, 0, 3, 1);
  // Asking for a cell outside still gives a tile: empty, and carrying the coordinates asked for.
  const Tile& outside = m.GetAutoTile(4, 0, 0);
  EXPECT_EQ(outside.Id, -1);
  EXPECT_EQ(outside.TileX, 4);
  EXPECT_FALSE(m.IsValidAutoTilePos(-1, 0));
}

TEST_F(TileMapTest, LayerSearchesAndNewLayerNames) {
  TileMap& m = Load(2, 2,
                    {MakeLayer("new layer 0", eLayerType::Ground), MakeLayer("b", eLayerType::Ground),
                     MakeLayer("new layer 2", eLayerType::Overlay), MakeLayer("fog", eLayerType::FogOfWar)});
  EXPECT_EQ(m.FindFirstLayerIdx(eLayerType::FogOfWar, 0), 3);
  EXPECT_EQ(m.FindLastLayerIdx(eLayerType::Ground, 1), 1);
  EXPECT_EQ(m.FindFirstLayerIdx(eLayerType::Objects, 0), -1);
  // The search starts at layer 3, past the only overlay layer at index 2, so nothing is found.
  EXPECT_EQ(m.FindFirstLayer(eLayerType::Overlay, 3), nullptr);
  m.MapLayers[3].Name = "x";
  m.MapLayers[3].SortingOrder = 4;
  TileMap::MapLayer& added = m.AddMapLayer();
  // The names with 0 and 2 are taken, so the lowest free number is used, not the layer count.
  EXPECT_EQ(added.Name, "new layer 1");
  // Sorting order and type are copied from the layer that was last before the call, which is why
  // both were given values found nowhere else.
  EXPECT_EQ(added.SortingOrder, 4);
  EXPECT_EQ(added.LayerType, eLayerType::FogOfWar);
  EXPECT_EQ(added.TileLayerIdx, 4);
  // The cell array is added together with the layer; the two lists have to grow in step for
  // TileLayerIdx to stay valid.
  EXPECT_EQ(m.TileLayers.size(), 5u);
}

TEST_F(TileMapTest, ClearLayerEmptiesCellsOrFogsThemAgain) {
  TileMap& m =
      Load(2, 1, {MakeLayer("g", eLayerType::Ground, {-2, 4}), MakeLayer("fog", eLayerType::FogOfWar, {-2, 0})});
  // The fog starts at 0, so the -1 below can only come from ClearLayer.
  EXPECT_EQ(m.GetAutoTile(0, 0, 1).Id, 0);
  // For ground -1 means no tile. For fog the same number has all its bits set, which is full
  // cover.
  m.ClearLayer(m.MapLayers[0]);
  m.ClearLayer(m.MapLayers[1]);
  EXPECT_EQ(m.GetAutoTile(1, 0, 0).Id, -1);
  EXPECT_EQ(m.GetAutoTile(1, 0, 1).Id, -1);
}

// The ground layers are searched from the top. Tile 1 in "top" is of the OVERLAY kind and does not
// settle the matter, so the answer comes from tile 2 in "g", which blocks.
TEST_F(TileMapTest, CollisionsComeFromTheLastSolidGroundLayer) {
  tileset->AutotileCollType[1] = eTileCollisionType::OVERLAY;
  tileset->AutotileCollType[2] = eTileCollisionType::BLOCK;
  TileMap& m = Load(2, 2,
                    {MakeLayer("g", eLayerType::Ground, {-4, 2}), MakeLayer("top", eLayerType::Ground, {-4, 1}),
                     MakeLayer("o", eLayerType::Overlay, {-4, 3})});
  // Tiles are 64 pixels: 0.64 world units.
  EXPECT_EQ(m.GetAutotileCollisionAtPosition({0.1f, -0.1f, 0}), eTileCollisionType::BLOCK);
  // Just west of the map, and on the next line just north of it: outside counts as passable, not
  // as blocked.
  EXPECT_EQ(m.GetAutotileCollisionAtPosition({-0.1f, -0.1f, 0}), eTileCollisionType::PASSABLE);
  EXPECT_EQ(m.GetAutotileCollisionAtPosition({0.1f, 0.1f, 0}), eTileCollisionType::PASSABLE);
  // Asking for a cell in a named layer returns that layer's own kind, with no search through the
  // others.
  EXPECT_EQ(m.GetAutotileCollision(0, 0, 1), eTileCollisionType::OVERLAY);
  // The switch overrides the tiles: cell (0, 0) of layer 0 still holds the blocking tile 2 but now
  // reports EMPTY.
  m.IsCollisionEnabled = false;
  EXPECT_EQ(m.GetAutotileCollision(0, 0, 0), eTileCollisionType::EMPTY);
  EXPECT_TRUE(m.IsAutoTileHasAlpha(1));
  // 64 is one past the last tile, so the answer is false and the index is logged.
  EXPECT_FALSE(m.IsAutoTileHasAlpha(64));
  EXPECT_TRUE(engine.log().Contains("Idx:64 IsAutoTileHasAlpha:64"));
}

TEST_F(TileMapTest, ScriptPositionQueriesUseTheMapOrigin) {
  Load(10, 5, {MakeLayer("g", eLayerType::Ground, {-50, 3}), MakeLayer("walls", eLayerType::Ground, {-12, -1, 7})});
  // Moving the map shows that world positions are measured from its transform and not from the
  // world origin.
  mapObject->transform()->set_position({1, 1, 0});
  EXPECT_EQ(TileMapUtil::GetTileIdxByPosition({0.99f, 0.9f, 0}), -1);  // just left of the map
  // 2.5 tiles right and 1.5 tiles down from the origin is the middle of column 2, row 1, so index
  // 12.
  EXPECT_EQ(TileMapUtil::GetTileIdxByPosition({1 + 0.64f * 2.5f, 1 - 0.64f * 1.5f, 0}), 2 + 1 * 10);
  EXPECT_EQ(TileMapUtil::GetTilePosition({1 + 0.64f * 2.5f, 1 - 0.64f * 1.5f, 0}), engine::Vector2(2, 1));
  // This point is outside, yet the answer equals that for the first cell. Callers who must tell
  // the two apart need the index, which is -1 outside.
  EXPECT_EQ(TileMapUtil::GetTilePosition({0.5f, 0.5f, 0}), engine::Vector2(0, 0));
  Tile t = TileMapUtil::GetAutoTileByPosition({0.9f, 0.5f, 0}, 0);
  EXPECT_EQ(t.Id, -1);
  // The point is 0.1 left of the map, a column of about -0.16. Rounding down gives -1; cutting off
  // the fraction would give 0 and wrongly hit the first column.
  EXPECT_EQ(t.TileX, -1);
  EXPECT_EQ(TileMapUtil::GetAutoTileByPosition({1.1f, 0.9f, 0}, 0).Id, 3);
  // The centre is 1.5 tiles right and 2.5 tiles down, 0.96 and -1.6. The map's shift by (1, 1) is
  // not part of the result.
  EXPECT_EQ(TileMapUtil::GetTileCenterPosition(1, 2), engine::Vector3(0.96f, -1.6f, 0));
  // In the second layer cell 12 holds tile 7 and cell 3 is empty; movement is decided by that
  // layer.
  EXPECT_FALSE(TileMapUtil::CanMove(12));
  EXPECT_TRUE(TileMapUtil::CanMove(3));
}

TEST_F(TileMapTest, PositionQueriesAnswerOutsideOnEverySideOfTheMap) {
  // 40 x 25 cells of 0.64 units from the origin: x in [0, 25.6), y in (-16, 0].
  Load(40, 25, {MakeLayer("g", eLayerType::Ground, {-1000, 3})});
  const float t = 0.64f;
  struct Case {
    const char* where;
    engine::Vector3 p;
    int idx;
    engine::Vector2 cell;
  };
  // Column and row need separate checks. Column 40 in row 12 would flatten to index 520, the valid
  // cell (0, 13), and column -1 would land on (39, 11). The last two points cannot be converted to
  // int at all, so they have to be rejected while still floating point.
  for (const Case& c :
       {Case{"inside, last column", {t * 39.5f, -t * 12.5f, 0}, 39 + 12 * 40, {39, 12}},
        Case{"inside, last cell", {t * 39.5f, -t * 24.5f, 0}, 39 + 24 * 40, {39, 24}},
        Case{"east of (39, 12)", {t * 40.5f, -t * 12.5f, 0}, -1, {0, 0}},
        Case{"far east", {t * 4000, -t * 12.5f, 0}, -1, {0, 0}},
        Case{"south of (5, 24)", {t * 5.5f, -t * 25.5f, 0}, -1, {0, 0}},
        Case{"west", {-t * 0.5f, -t * 12.5f, 0}, -1, {0, 0}}, Case{"north", {t * 5.5f, t * 0.5f, 0}, -1, {0, 0}},
        Case{"beyond any int", {1e30f, -1e30f, 0}, -1, {0, 0}},
        Case{"not a number", {std::nanf(""), -1, 0}, -1, {0, 0}}}) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(TileMapUtil::GetTileIdxByPosition(c.p), c.idx);
    EXPECT_EQ(TileMapUtil::GetTilePosition(c.p), c.cell);
  }
}

TEST_F(TileMapTest, EveryTileIsOfTheObjectKind) {
  TileMap& m = Load(2, 1, {MakeLayer("g", eLayerType::Ground, {4, -1}), MakeLayer("fog", eLayerType::FogOfWar)});
  EXPECT_EQ(m._GetAutoTileType(m.GetAutoTile(0, 0, 0)), eTileType::OBJECTS);
  EXPECT_EQ(m._GetAutoTileType(m.GetAutoTile(1, 0, 0)), eTileType::OBJECTS);  // empty
  EXPECT_EQ(m._GetAutoTileType(m.GetAutoTile(0, 0, 1)), eTileType::OBJECTS);  // fog
  EXPECT_EQ(m._GetAutoTileType(m.GetAutoTile(9, 9, 0)), eTileType::OBJECTS);  // outside
  // The number itself is fixed here, so a new enumerator placed before this one would fail the
  // test.
  EXPECT_EQ(static_cast<int>(eTileType::OBJECTS), 5);
}

TEST_F(TileMapTest, ASecondMapDestroysItselfAndLeavesTheFirstLive) {
  TileMap& first = Load(2, 2, {MakeLayer("g", eLayerType::Ground, {-4, 1})});
  engine.Step();
  ASSERT_EQ(TileMap::Instance(), &first);
  engine::GameObject* other = engine::GameObject::Create("OtherWorld");
  // Refs are used because they read as null once their object is destroyed; a raw pointer would be
  // left dangling.
  engine::Ref<TileMap> second(other->AddComponent<TileMap>());
  engine::Ref<engine::GameObject> otherRef(other);
  engine.Step();  // its Start destroys its own object
  engine.Step();
  EXPECT_FALSE(otherRef.get());
  EXPECT_FALSE(second.get());
  EXPECT_EQ(TileMap::Instance(), &first);
  // The position helpers find their map through Instance, so an answer of cell 0 shows that they
  // still reach the first one.
  EXPECT_EQ(TileMapUtil::GetTileIdxByPosition({0.1f, -0.1f, 0}), 0);
  engine::Object::DestroyImmediate(mapObject);
  // The fixture's pointer is cleared so that nothing later uses the destroyed object.
  mapObject = nullptr;
  EXPECT_EQ(TileMap::Instance(), nullptr);
}

// ---- chunks ----

TEST_F(TileMapTest, ChunksCoverTheMapInSlotsOfThirtyTwoCells) {
  TileMap& m = Load(70, 40, {MakeLayer("g", eLayerType::Ground, {-2800, 1})});
  TileChunkPool& pool = *m.chunkPool();
  // 70 columns need three chunks of 32 and 40 rows need two, which makes the six slots checked
  // below. Partly filled chunks at the edges count in full.
  EXPECT_EQ(pool.m_rowTotalChunk, 3);
  ASSERT_EQ(pool.TileChunkLayers.size(), 1u);
  EXPECT_EQ(pool.TileChunkLayers[0].TileChunks.size(), 6u);
  EXPECT_EQ(pool.TileChunkLayers[0].ObjNode->name(), "g_0");
  // 69 / 32 = 2 and 39 / 32 = 1, so the slot is 1 * 3 + 2 = 5. The chunk's name carries its first
  // cell, column 64 and row 32.
  TileChunk* last = pool._GetTileChunk(69, 39, 0);
  EXPECT_EQ(pool.TileChunkLayers[0].TileChunks[5].get(), last);
  EXPECT_EQ(last->gameObject()->name(), "TileChunk64_32");
  // Column 70 would still fall in the third chunk's span of 64 to 95, so the test has to be
  // against the map's width and not against the chunk count.
  EXPECT_EQ(pool._GetTileChunk(70, 0, 0), nullptr);
}

TEST_F(TileMapTest, MarkingTwoCellsOfAChunkQueuesItOnce) {
  TileMap& m = Load(70, 40, {MakeLayer("g", eLayerType::Ground, {-2800, 1})});
  TileChunkPool& pool = *m.chunkPool();
  // Loading has queued chunks of its own. Working them off first lets the count below start from
  // zero.
  pool.UpdateChunks();
  pool.MarkUpdatedTile(1, 1, 0);
  pool.MarkUpdatedTile(2, 3, 0);
  EXPECT_EQ(pool.m_tileChunkToBeUpdated.size(), 1u);
  engine.Step();  // the frame tick rebuilds the queue
  EXPECT_TRUE(pool.m_tileChunkToBeUpdated.empty());
}

TEST_F(TileMapTest, ADynamicMapKeepsTheTwoByTwoChunksAroundThePoint) {
  TileMap& m = Load(70, 40, {MakeLayer("g", eLayerType::Ground, {-2800, 1})}, true);
  TileChunkPool& pool = *m.chunkPool();
  for (int slot = 0; slot < 6; ++slot)
    EXPECT_FALSE(pool.TileChunkLayers[0].TileChunks[static_cast<size_t>(slot)]) << "dynamic maps build on demand";
  m.MoveBounds(20, 20);
  std::vector<int> alive;
  for (int slot = 0; slot < 6; ++slot)
    if (pool.TileChunkLayers[0].TileChunks[static_cast<size_t>(slot)]) alive.push_back(slot);
  // With three slots to a row these are chunk columns 0 and 1 in both chunk rows.
  EXPECT_EQ(alive, (std::vector<int>{0, 1, 3, 4}));
  // Corners outside the map keep nothing.
  m.MoveBounds(45, 20);
  engine.Step();
  alive.clear();
  for (int slot = 0; slot < 6; ++slot)
    if (pool.TileChunkLayers[0].TileChunks[static_cast<size_t>(slot)]) alive.push_back(slot);
  // Column 45 lies in chunk column 1, slots 1 and 4. Slots 0 and 3 from the earlier point have
  // been given up.
  EXPECT_EQ(alive, (std::vector<int>{1, 4}));
}

TEST_F(TileMapTest, TheWindowNearTheEastAndSouthEdgesKeepsThePointsOwnChunk) {
  // 40 x 25: two chunk columns (the second 8 cells wide), one chunk row.
  TileMap& m = Load(40, 25, {MakeLayer("g", eLayerType::Ground, {-1000, 1})}, true);
  TileChunkPool& pool = *m.chunkPool();
  auto alive = [&] {
    std::vector<int> slots;
    for (size_t slot = 0; slot < pool.TileChunkLayers[0].TileChunks.size(); ++slot)
      if (pool.TileChunkLayers[0].TileChunks[slot]) slots.push_back(static_cast<int>(slot));
    return slots;
  };
  struct Case {
    int x, y;
    std::vector<int> slots;
  };
  // Points outside the map act through the nearest edge, so x = 1000 keeps the east chunk and x =
  // -100 the west one. The extreme ints show that the window arithmetic must not overflow. All
  // cases share one map, so each also checks that chunks kept for the point before are dropped.
  for (const Case& c : {Case{35, 20, {0, 1}}, Case{39, 24, {0, 1}}, Case{5, 24, {0}}, Case{19, 12, {0}},
                        Case{-100, 300, {0}}, Case{1000, 0, {1}}, Case{INT_MAX, INT_MIN, {1}}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    m.MoveBounds(c.x, c.y);
    engine.Step();
    EXPECT_EQ(alive(), c.slots);
  }
}

TEST_F(TileMapTest, AMapWithoutRowsHasNoChunkSlotsWhateverItsWidth) {
  EXPECT_EQ(TileChunkPool::ChunkSlotCount(70, 40), 6u);
  // A zero or negative side gives no slots and needs no further arithmetic, even when the other
  // side is the largest int.
  EXPECT_EQ(TileChunkPool::ChunkSlotCount(INT_MAX, 0), 0u);
  EXPECT_EQ(TileChunkPool::ChunkSlotCount(0, INT_MAX), 0u);
  EXPECT_EQ(TileChunkPool::ChunkSlotCount(-5, 3), 0u);
  // About 67 million chunks along each side, so the product does not fit 32 bits. The count is
  // refused as 0 and the reason is logged.
  EXPECT_EQ(TileChunkPool::ChunkSlotCount(INT_MAX, INT_MAX), 0u);
  EXPECT_TRUE(engine.log().ContainsPrefix("TileChunkPool: a map of 2147483647 x 2147483647 cells needs"));
  TileMap& m = Load(1 << 20, 0, {MakeLayer("g", eLayerType::Ground)});
  ASSERT_EQ(m.chunkPool()->TileChunkLayers.size(), 1u);
  // The layer still has its entry in the pool; only its list of slots is empty.
  EXPECT_TRUE(m.chunkPool()->TileChunkLayers[0].TileChunks.empty());
}

TEST_F(TileMapTest, LayerFourDrawsAboveEverythingAndSortingFollowsTheLayer) {
  auto fog = MakeLayer("fog", eLayerType::FogOfWar, {-4, 0});
  auto g = MakeLayer("g", eLayerType::Ground, {-4, 1});
  g->SortingOrder = 5;
  g->SortingLayer = "Map";
  TileMap& m = Load(2, 2, {g, MakeLayer("a", eLayerType::Overlay), MakeLayer("b", eLayerType::Overlay), fog});
  TileChunkPool& pool = *m.chunkPool();
  TileChunk* ground = pool._GetTileChunk(0, 0, 0);
  TileChunk* fogChunk = pool._GetTileChunk(0, 0, 3);
  EXPECT_EQ(ground->SortingOrder(), 5);
  // The fog is the fourth layer, index 3, and the test gives it no order of its own, yet its chunk
  // reports 999.
  EXPECT_EQ(fogChunk->SortingOrder(), 999);
  // Setting the order on the chunk layer has to reach chunks that already exist.
  pool.TileChunkLayers[0].set_SortingOrder(8);
  EXPECT_EQ(ground->SortingOrder(), 8);
  EXPECT_EQ(fogChunk->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial(),
            TileChunk::FogOfWarMaterial());
}

TEST_F(TileMapTest, ATileChunkMeshHoldsOneQuadPerTileWithItsAtlasPicture) {
  TileMap& m = Load(2, 1, {MakeLayer("g", eLayerType::Ground, {9, -1})});
  TileChunk* chunk = m.chunkPool()->_GetTileChunk(0, 0, 0);
  // The mesh is read only after the queued chunks have been rebuilt.
  m.UpdateChunks();
  const engine::Mesh* mesh = chunk->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh();
  ASSERT_NE(mesh, nullptr);
  // Only the cell holding tile 9 is drawn: (1, 0) is empty.
  ASSERT_EQ(mesh->vertexCount(), 4);
  // Two triangles share corners 0 and 2, so a tile needs four vertices and not six.
  EXPECT_EQ(mesh->triangles(), (std::vector<uint32_t>{2, 1, 0, 0, 3, 2}));
  EXPECT_EQ(mesh->vertices()[0], engine::Vector3(0, 0, 0));
  EXPECT_EQ(mesh->vertices()[2], engine::Vector3(0.64f, -0.64f, 0));
  // Tile 9 is row 1, column 1 of the sub-tileset at (0, 512): rect (64, 896, 64, 64).
  EXPECT_EQ(mesh->uv()[0], engine::Vector2(64.f / 1024, 960.f / 1024));
  EXPECT_EQ(mesh->uv()[2], engine::Vector2(128.f / 1024, 896.f / 1024));
  EXPECT_EQ(mesh->colors32()[0].a, 255);
}

TEST_F(TileMapTest, FogChunksDrawEveryCellWithItsFirstByteAsAlpha) {
  TileMap& m = Load(2, 1, {MakeLayer("fog", eLayerType::FogOfWar, {-2, -1})});
  // The second cell is opened completely, to set it apart from the covered first one.
  m.SetAutoTile(1, 0, 0, 0);
  m.UpdateChunks();
  const engine::Mesh* mesh =
      m.chunkPool()->_GetTileChunk(0, 0, 0)->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh();
  // Fog is drawn for a whole chunk of 1024 quads even though the map has two cells.
  ASSERT_EQ(mesh->vertexCount(), 32 * 32 * 4);
  EXPECT_EQ(mesh->colors32()[0].a, 254);     // -1 stored shifted: -2 reads back, byte 0 = 0xFE
  EXPECT_EQ(mesh->colors32()[32 * 4].a, 0);  // column 1, row 0
  EXPECT_EQ(mesh->colors32()[0].r, 0);
  // Vertex 5 is corner 1 of the second quad. Its coordinate is a corner of the full texture, not
  // of a tile's picture in the atlas.
  EXPECT_EQ(mesh->uv()[5], engine::Vector2(0, 1));
}

// A fog chunk still has 32 x 32 quads, but those past the map's east and
// south edges are clear: no black band beside the map.
TEST_F(TileMapTest, FogChunkCellsPastTheMapsEdgeAreClear) {
  TileMap& m = Load(2, 3, {MakeLayer("fog", eLayerType::FogOfWar, {-6, -1})});
  m.UpdateChunks();
  const engine::Mesh* mesh =
      m.chunkPool()->_GetTileChunk(0, 0, 0)->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh();
  ASSERT_EQ(mesh->vertexCount(), 32 * 32 * 4);
  struct Case {
    int x, y;
    uint8_t alpha;
  };
  // Quads run column by column, 32 rows each.
  for (Case c : {Case{0, 0, 254}, Case{1, 2, 254}, Case{2, 0, 0}, Case{0, 3, 0}, Case{31, 31, 0}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // All four corners are checked, since one differing alpha would draw a gradient across the
    // cell.
    for (int corner = 0; corner < 4; ++corner)
      EXPECT_EQ(mesh->colors32()[static_cast<size_t>((c.x * 32 + c.y) * 4 + corner)].a, c.alpha);
  }
}

// Cells draw whole tiles side by side, so the atlas is sampled by nearest
// texel: a filtered sample at a cell's edge would blend in the atlas's next
// tile and seam the map.
TEST_F(TileMapTest, TheTilesetSamplesItsAtlasByNearestTexel) {
  auto bilinear = std::make_unique<engine::Texture2D>(1024, 1024, std::vector<engine::Color32>(1024 * 1024), "b");
  // The texture must start out bilinear, or finding Point afterwards would prove nothing about the
  // setter.
  ASSERT_EQ(bilinear->filterMode, engine::FilterMode::Bilinear);
  // The setter changes the filter mode of the texture it is given, so other users of that texture
  // see the change too.
  tileset->set_AtlasTexture(bilinear.get());
  EXPECT_EQ(tileset->AtlasTexture(), bilinear.get());
  EXPECT_EQ(bilinear->filterMode, engine::FilterMode::Point);
  // The tileset was handed a plain pointer and this texture is freed when the test ends, so the
  // fixture's atlas is put back first.
  tileset->set_AtlasTexture(atlas.get());
}

}  // namespace
}  // namespace tilemap_tests
