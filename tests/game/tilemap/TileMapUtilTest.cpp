// Util.CanMove at and past the ends of the collision layer.

#include "game/tilemap/TileMapUtil.h"
#include "tests/game/tilemap/TileMapFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace tilemap_tests {
namespace {

// Checks that movement is decided by the second layer alone: a tile there blocks, and an empty
// cell or an index off the map does not. Without a map or a second layer the answer is false.
class TileMapUtilTest : public TileMapFixture {};

TEST_F(TileMapUtilTest, CanMoveOutsideTheLayerFindsNoTileThere) {
  EXPECT_FALSE(TileMapUtil::CanMove(0)) << "no map";
  // 10 x 5 cells; layer 1 holds one tile, 7, at cell 12.
  Load(10, 5, {MakeLayer("g", eLayerType::Ground, {-50, 3}), MakeLayer("walls", eLayerType::Ground, {-12, -1, 7})});
  // 49 is the last cell and 50 the first index past it; the extreme ints must not wrap into the
  // layer.
  const std::pair<int, bool> cases[] = {
      {0, true},
      {11, true},
      {12, false},
      {13, true},
      {49, true},
      {-1, true},
      {50, true},
      {51, true},
      {std::numeric_limits<int>::min(), true},
      {std::numeric_limits<int>::max(), true},
  };
  for (const auto& [pos, can] : cases) EXPECT_EQ(TileMapUtil::CanMove(pos), can) << pos;
}

TEST_F(TileMapUtilTest, CanMoveWithoutASecondLayerIsFalseEverywhere) {
  Load(4, 4, {MakeLayer("g", eLayerType::Ground, {-16, -1})});
  for (int pos : {-1, 0, 15, 16}) EXPECT_FALSE(TileMapUtil::CanMove(pos)) << pos;
}

}  // namespace
}  // namespace tilemap_tests
