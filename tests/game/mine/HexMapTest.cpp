// The field the map builds, its cells' neighbours and statuses, and the one
// mesh that draws it, checked against values worked out by hand.

#include "game/mine/HexMap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/mine/MapData.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using engine::Color32;
using engine::Vector2;
using engine::Vector3;
using Mine::HexMap;
using Mine::HexNode;
using Mine::NodeStatus;

namespace {

// The fixture gives the map a material but builds no field, because the tests need different sizes
// and some must change the map before the build.
class HexMapTest : public ::testing::Test {
 protected:
  HexMapTest() {
    material = engine.engine().objects().Create<engine::Material>(engine::Shader::Find("Unlit/Transparent"), "Cells");
    mapGo = engine::GameObject::Create("Map");
    map = mapGo->AddComponent<HexMap>();
    map->set_material(material);
  }
  // Takes the size from MapData, the way the game does, and drops the returned data because these
  // tests store nothing.
  void BuildFull() { Mine::MapData::Build("mine", *map); }
  // Asks for the chunk anew on each call, since a rebuild destroys the old chunk and its mesh. A
  // reference kept across a rebuild would dangle.
  const engine::Mesh& Mesh() const { return *map->chunk()->mesh(); }
  // Index of a cell in build order.
  size_t IndexOf(int32_t id) const { return static_cast<size_t>(map->FindNode(id) - map->Nodes().data()); }

  testing_support::TestEngine engine;
  engine::Material* material;
  engine::GameObject* mapGo;
  HexMap* map;
};

// Neighbouring floats near 45.6, the largest x checked, are about 4e-6 apart, so 1e-5 leaves room
// for rounding. The mesh is flat, so z is compared exactly.
void ExpectNear(Vector3 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5);
  EXPECT_NEAR(got.y, want.y, 1e-5);
  EXPECT_EQ(got.z, 0);
}

TEST_F(HexMapTest, TheFullFieldHoldsItsCellsRowByRowWithTheKnownIds) {
  BuildFull();
  EXPECT_EQ(map->rows, 95);
  EXPECT_EQ(map->columns, 121);
  const auto& nodes = map->Nodes();
  // 95 rows of 121 cells. An id is q + 1000 * r, and the first q of a row drops by one every
  // second row: row 1 still starts at 0, row 2 at -1. Index 242 = 2 * 121 is therefore id -1 +
  // 2000 = 1999, and the last row starts at q = -47 and ends at 73.
  ASSERT_EQ(nodes.size(), 11495u);
  for (int32_t q = 0; q <= 120; ++q) ASSERT_EQ(nodes[q].id, q);
  for (int32_t q = 0; q <= 120; ++q) ASSERT_EQ(nodes[121 + q].id, 1000 + q);
  EXPECT_EQ(nodes[242].id, 1999);
  EXPECT_EQ(nodes.back().id, 73 + 94000);
  const HexNode* n = map->FindNode(1999);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->row, 2);
  EXPECT_EQ(n->col, 0);
  EXPECT_NEAR(n->LocalPosition().x, 0, 1e-6);
  EXPECT_NEAR(n->LocalPosition().y, -0.96, 1e-6);
  EXPECT_EQ(map->FindNode(-1), nullptr);
  // 121 is one past the end of row 0, and 998 would be q = -2 in row 1, left of the field.
  EXPECT_EQ(map->FindNode(121), nullptr);
  EXPECT_EQ(map->FindNode(998), nullptr);
}

TEST_F(HexMapTest, TheChunkIsAChildOnTheMineLayerTurnedByTheMapRotation) {
  // Set before the build, so that the new chunk is created with the rotation already known.
  map->set_rot(30);
  BuildFull();
  Mine::TileChunk* chunk = map->chunk();
  ASSERT_NE(chunk, nullptr);
  engine::GameObject* go = chunk->gameObject();
  EXPECT_EQ(go->name(), "tilechunk");
  EXPECT_EQ(go->parent(), mapGo);
  EXPECT_EQ(go->layer(), engine::LayerMask::NameToLayer("Mine"));
  EXPECT_NEAR(go->transform()->eulerAngles().z, 30, 1e-3);
  EXPECT_EQ(go->transform()->localScale().x, 1);
  EXPECT_EQ(chunk->SortingOrder(), 1);
  engine::MeshRenderer* renderer = chunk->meshRenderer();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sharedMaterial(), material);
  EXPECT_EQ(renderer->shadowCastingMode, engine::ShadowCastingMode::Off);
  EXPECT_FALSE(renderer->receiveShadows);
  EXPECT_EQ(go->GetComponent<engine::MeshFilter>()->sharedMesh(), chunk->mesh());
  EXPECT_EQ(chunk->columns, 121);
  EXPECT_EQ(chunk->rows, 95);
  chunk->SetSortingLayer("Map");
  EXPECT_EQ(chunk->SortingLayer(), "Map");
  // A fresh chunk is hidden until someone calls SetVisible(true), even though its mesh is already
  // built.
  EXPECT_FALSE(chunk->Visible());
  chunk->SetVisible(true);
  EXPECT_TRUE(chunk->Visible());
}

// A map whose scene gives it no material still draws its statuses, each in a
// colour of its own, instead of untextured white.
TEST_F(HexMapTest, AMapWithoutAMaterialDrawsItsStatusesInTheBuiltInColours) {
  map->set_material(nullptr);
  map->BuildMap(3, 3);
  engine::Material* drawn = map->chunk()->meshRenderer()->sharedMaterial();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn, Mine::TileChunk::DefaultStatusMaterial());
  engine::Texture* texture = drawn->mainTexture();
  auto* atlas = dynamic_cast<engine::Texture2D*>(texture);
  ASSERT_NE(atlas, nullptr);
  std::vector<Color32> seen;
  for (NodeStatus status : {NodeStatus::Untapped, NodeStatus::Walked, NodeStatus::Stand, NodeStatus::Around}) {
    SCOPED_TRACE(static_cast<int>(status));
    // The middle of the status's quarter, where its cells sample.
    Vector2 corner = Mine::TileChunk::AtlasCorner(status);
    Color32 c = Color32::From(atlas->GetPixelBilinear(corner.x + 0.25f, corner.y + 0.25f));
    EXPECT_EQ(c.a, 255);
    EXPECT_FALSE(c.r == 255 && c.g == 255 && c.b == 255);
    // Each colour is compared with all those before it, so no two statuses may look the same.
    for (Color32 other : seen) EXPECT_FALSE(other.r == c.r && other.g == c.g && other.b == c.b);
    seen.push_back(c);
  }
  // A material of its own still wins.
  map->set_material(material);
  // The material is handed to the chunk during a build, so the test rebuilds after changing it.
  map->BuildMap(3, 3);
  EXPECT_EQ(map->chunk()->meshRenderer()->sharedMaterial(), material);
}

TEST_F(HexMapTest, TheMeshHasFourVerticesAndSixIndicesPerCellAtTheHandComputedPlaces) {
  BuildFull();
  const engine::Mesh& mesh = Mesh();
  // 11495 * 4 = 45980 vertices and 11495 * 6 = 68970 indices; no vertex is shared between cells,
  // so each can have texture coordinates of its own.
  ASSERT_EQ(mesh.vertexCount(), 45980);
  ASSERT_EQ(mesh.triangles().size(), 68970u);
  ASSERT_EQ(mesh.colors32().size(), 45980u);
  ASSERT_EQ(mesh.uv().size(), 45980u);
  // Vertex colours stay white for every cell, so the status shows in the texture coordinates
  // alone.
  for (const Color32& c : mesh.colors32()) ASSERT_EQ(c, Color32(255, 255, 255, 255));

  // Centre (x, y); corners (x -+ 0.19, y +- 0.32) in the order top-left,
  // bottom-left, bottom-right, top-right.
  struct Case {
    int32_t id;
    float x, y;
  } cases[] = {
      {0, 0, 0},                     // the first cell
      {1, 0.38f, 0},                 // its right neighbour
      {1000, 0.19f, -0.48f},         // odd rows shift right by half a cell
      {1999, 0, -0.96f},             // row 2 starts at q = -1
      {73 + 94000, 45.6f, -45.12f},  // the last cell: q = 73, r = 94 (x = 0.38 * 120)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    size_t i = IndexOf(c.id);
    // Cells lie in the mesh in build order, so the place follows from the index: id 1999 has index
    // 242, its vertices start at 968 and its indices at 1452.
    uint32_t k = static_cast<uint32_t>(i * 4);
    ExpectNear(mesh.vertices()[k], {c.x - 0.19f, c.y + 0.32f});
    ExpectNear(mesh.vertices()[k + 1], {c.x - 0.19f, c.y - 0.32f});
    ExpectNear(mesh.vertices()[k + 2], {c.x + 0.19f, c.y - 0.32f});
    ExpectNear(mesh.vertices()[k + 3], {c.x + 0.19f, c.y + 0.32f});
    const uint32_t* t = &mesh.triangles()[i * 6];
    // Two triangles that share the diagonal from top-left (k) to bottom-right (k + 2). The order
    // of the corners fixes which side faces the viewer, so it is checked exactly.
    EXPECT_EQ(std::vector<uint32_t>(t, t + 6), (std::vector<uint32_t>{k + 2, k + 1, k, k, k + 3, k + 2}));
    // Untapped: the quarter with corner (0, 0.5).
    const Vector2* uv = &mesh.uv()[k];
    EXPECT_EQ(std::vector<Vector2>(uv, uv + 4), (std::vector<Vector2>{{0, 0.5f}, {0, 1}, {0.5f, 1}, {0.5f, 0.5f}}));
  }
}

TEST_F(HexMapTest, AStatusChangeRedrawsOnlyThatCellsTextureQuarter) {
  BuildFull();
  // Copies, not references: Refresh changes the mesh, and a reference would then compare it with
  // itself.
  const auto vertices = Mesh().vertices();
  const auto colors = Mesh().colors32();
  const auto uvBefore = Mesh().uv();
  const auto triangles = Mesh().triangles();
  struct Case {
    int32_t status;
    std::vector<Vector2> uv;  // of the changed cell's four vertices
  } cases[] = {
      {1, {{0.5f, 0}, {0.5f, 0.5f}, {1, 0.5f}, {1, 0}}},  // Walked
      {2, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}},  // Stand
      {3, {{0, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}}},  // Around
      {0, {{0, 0.5f}, {0, 1}, {0.5f, 1}, {0.5f, 0.5f}}},  // Untapped
  };
  const int32_t id = 1999;
  const size_t k = IndexOf(id) * 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    map->FindNode(id)->SetNodeStatus(c.status);
    EXPECT_EQ(Mesh().uv(), uvBefore) << "the mesh changes only on Refresh";
    map->Refresh();
    const auto& uv = Mesh().uv();
    ASSERT_EQ(uv.size(), uvBefore.size());
    EXPECT_EQ(std::vector<Vector2>(uv.begin() + k, uv.begin() + k + 4), c.uv);
    // For id 1999 only vertices 968 to 971 may differ from the first build.
    for (size_t i = 0; i < uv.size(); ++i) {
      if (i < k || i >= k + 4) {
        ASSERT_EQ(uv[i], uvBefore[i]) << "vertex " << i;
      }
    }
    EXPECT_EQ(Mesh().vertices().size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) ASSERT_EQ(Mesh().vertices()[i], vertices[i]);
    EXPECT_EQ(Mesh().colors32(), colors);
    EXPECT_EQ(Mesh().triangles(), triangles);
    // Back to the starting state, since the next case again expects the mesh to equal uvBefore
    // before its Refresh.
    map->FindNode(id)->MakeUntapped();
    map->Refresh();
  }
}

TEST_F(HexMapTest, StatusesOutsideTheFourValuesAreLoggedAndStoredAsUntapped) {
  HexNode node(0, 0);
  node.SetNodeStatus(3);
  EXPECT_EQ(node.status, NodeStatus::Around);
  for (int32_t bad : {-1, 4, 1000}) {
    SCOPED_TRACE(bad);
    engine.log().Clear();
    // Stand first, so that Untapped afterwards can only come from the rejected value and is not
    // left over from the previous round.
    node.MakeStand();
    node.SetNodeStatus(bad);
    EXPECT_EQ(node.status, NodeStatus::Untapped);
    EXPECT_EQ(engine.log().Texts(engine::LogLevel::Error),
              std::vector<std::string>{"SetNodeStatus error,status:" + std::to_string(bad)});
  }
}

TEST_F(HexMapTest, NeighboursAreLookedUpByDirectionAndMissingOnesAreLeftOut) {
  BuildFull();
  // Direction d takes offset d - 1: E, then counter-clockwise in the table.
  const HexNode& inner = *map->FindNode(2005);  // q = 5, r = 2
  std::vector<int32_t> ids;
  for (int dir = 1; dir <= 6; ++dir) ids.push_back(map->GetNeighbour(inner, dir)->id);
  // From q = 5, r = 2: (6, 2), (6, 1), (5, 1), (4, 2), (4, 3), (5, 3), each turned into q + 1000 *
  // r.
  EXPECT_EQ(ids, (std::vector<int32_t>{2006, 1006, 1005, 2004, 3004, 3005}));
  EXPECT_EQ(map->GetNeighbour(0, 4), nullptr) << "left edge";
  EXPECT_EQ(map->GetNeighbour(0, 1)->id, 1);
  std::vector<int32_t> corner;
  for (HexNode* n : map->GetNeighbours(*map->FindNode(0))) corner.push_back(n->id);
  // Only E and SE exist for the first cell. Its SW neighbour would be q = -1 in row 1, but that
  // row starts at q = 0.
  EXPECT_EQ(corner, (std::vector<int32_t>{1, 1000}));
  EXPECT_EQ(map->GetNeighbours(inner).size(), 6u);
  // Directions run from 1 to 6, and for a cell that exists anything else throws. For an id with no
  // cell the result is null whatever the direction, so the exception does not catch every bad
  // call.
  EXPECT_THROW(map->GetNeighbour(2005, 7), std::out_of_range);
  EXPECT_THROW(map->GetNeighbour(inner, 0), std::out_of_range);
  EXPECT_EQ(map->GetNeighbour(-5, 7), nullptr) << "a missing cell is looked up first";
}

TEST_F(HexMapTest, RebuildingReplacesTheCellsAndDestroysTheOldChunkAndItsMeshAtOnce) {
  BuildFull();
  map->FindNode(5)->MakeWalked();
  // A Ref can still be asked whether its object is dead after the rebuild, which a raw pointer
  // cannot.
  engine::Ref<Mine::TileChunk> oldChunk = map->chunk();
  engine::Ref<engine::Mesh> oldMesh = map->chunk()->mesh();
  map->BuildMap(3, 4);
  EXPECT_TRUE(oldChunk.dead());
  EXPECT_TRUE(oldMesh.dead());
  EXPECT_EQ(mapGo->transform()->childCount(), 1);
  EXPECT_EQ(map->Nodes().size(), 12u);
  // The new field has 3 rows of 4 cells with ids 0 to 3, 1000 to 1003 and 1999 to 2002, so 5 and
  // 10 must not be found while 1999 must.
  EXPECT_EQ(map->FindNode(5), nullptr);
  EXPECT_EQ(map->FindNode(10), nullptr) << "ids of the old field are gone";
  EXPECT_EQ(map->FindNode(1999)->status, NodeStatus::Untapped);
  EXPECT_EQ(Mesh().vertexCount(), 48);
  engine::Ref<engine::Mesh> mesh = map->chunk()->mesh();
  engine::Object::DestroyImmediate(mapGo);
  EXPECT_TRUE(mesh.dead()) << "the chunk destroys its mesh with itself";
}

TEST_F(HexMapTest, AFieldWiderThanTheIdsCanTellApartKeepsTheFirstCellOfAnId) {
  // Row 0 reaches q = 1000, whose id is that of (0, 1).
  map->BuildMap(2, 1001);
  // 2 * 1001 = 2002 cells less the one refused. The mesh is built from the cells kept, so the
  // refused one leaves no gap in it.
  EXPECT_EQ(map->Nodes().size(), 2001u);
  EXPECT_EQ(map->FindNode(1000)->hex, Mine::Hex(1000, 0));
  EXPECT_TRUE(engine.log().Contains("HexMap.BuildMap failed, duplicate cell id:1000"));
  EXPECT_EQ(Mesh().vertexCount(), 2001 * 4);
}

}  // namespace
