// FogOfWar, the tile map's fog: queued reveals, the per-frame fade, the reveal pattern.

#include "game/tilemap/TileMapUtil.h"
#include "tests/game/tilemap/TileMapFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace tilemap_tests {
namespace {

class FogOfWarTest : public TileMapFixture {
 protected:
  // A 10 x 10 map: ground, then fog (all cells fully fogged).
  TileMap& FoggedMap() {
    TileMap& m = Load(10, 10, {MakeLayer("g", eLayerType::Ground), MakeLayer("fog", eLayerType::FogOfWar, {-100, -1})});
    engine.Step();  // the tick after the load starts the routine
    return m;
  }
  static FogOfWar::FogBytes Bytes(const TileMap& m, int x, int y) {
    int32_t id = const_cast<TileMap&>(m).GetAutoTile(x, y, 1).Id;
    uint32_t v = static_cast<uint32_t>(id);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }
  static void Queue(TileMap& m, int idx, FogOfWar::FogBytes b) { m.AddFogOfWarSetToQueue(idx, b); }
};

TEST_F(FogOfWarTest, ABytePassesATwentiethOfTheGapPerFrameThenSingleSteps) {
  TileMap& m = FoggedMap();
  ASSERT_TRUE(m.fogOfWar().IsFogRoutineRunning());
  // Fog data stores ids shifted: -1 reads back as -2, so byte 0 starts at 254.
  m.SetAutoTile(0, 0, -1, 1, true);
  Queue(m, 0, {0, 100, 255, 255});
  int framesTo0 = -1, framesTo100 = -1;
  for (int frame = 1; frame <= 100; ++frame) {
    engine.Step();
    FogOfWar::FogBytes b = Bytes(m, 0, 0);
    if (framesTo0 < 0 && b[0] == 0) framesTo0 = frame;
    if (framesTo100 < 0 && b[1] == 100) framesTo100 = frame;
  }
  EXPECT_EQ(framesTo0, 80);
  EXPECT_EQ(framesTo100, 69);
  EXPECT_EQ(Bytes(m, 0, 0)[2], 255);  // at its target already: never darker
  EXPECT_EQ(m.fogOfWar().FadingCellCount(), 0u);
}

TEST_F(FogOfWarTest, RequestsForOneCellMergeToTheirMinimumAndNeverDarken) {
  TileMap& m = FoggedMap();
  m.SetAutoTile(1, 0, static_cast<int32_t>(0x80808080u), 1, true);
  Queue(m, 1, {10, 200, 128, 255});
  Queue(m, 1, {50, 20, 255, 255});
  engine.Step(200);
  EXPECT_EQ(Bytes(m, 1, 0), (FogOfWar::FogBytes{10, 20, 128, 128}));
  // All values at or above the present ones: the cell ends without a write.
  m.SetAutoTile(2, 0, 0x01010101, 1, false);
  Queue(m, 2, {1, 9, 255, 1});
  engine.Step();
  EXPECT_EQ(m.fogOfWar().FadingCellCount(), 0u);
  EXPECT_EQ(Bytes(m, 2, 0), (FogOfWar::FogBytes{1, 1, 1, 1}));
}

TEST_F(FogOfWarTest, TheRevealPatternFallsOffWithDistanceByQuarters) {
  struct Case {
    int dx, dy;
    FogOfWar::FogBytes bytes;
  };
  for (Case c :
       {Case{0, 0, {0, 0, 0, 0}}, Case{1, 0, {0, 0, 15, 15}}, Case{0, 1, {0, 15, 0, 15}}, Case{1, 1, {3, 24, 24, 63}},
        Case{2, 0, {80, 80, 255, 255}}, Case{-2, 0, {255, 255, 80, 80}}, Case{0, -2, {255, 80, 255, 80}}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(FogOfWar::RevealBytes(c.dx, c.dy, 2), c.bytes);
  }
  EXPECT_EQ(FogOfWar::RevealBytes(0, 0, 0), (FogOfWar::FogBytes{0, 0, 0, 0}));
}

TEST_F(FogOfWarTest, RevealingAPointQueuesTheCellsAroundItInsideTheMap) {
  TileMap& m = FoggedMap();
  // Tiles are 0.64 units wide: the centre of cell (5, 5).
  TileMapUtil::RemoveFogOfWarWithFade({0.64f * 5.5f, -0.64f * 5.5f, 0}, 1);
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 9u);
  TileMapUtil::RemoveFogOfWarWithFade({0.1f, -0.1f, 0}, 1);  // the corner cell
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 13u);
  TileMapUtil::RemoveFogOfWarWithFade({0.64f * 5.5f, -0.64f * 5.5f, 0}, 0);
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 14u);
  engine.Step(100);
  EXPECT_EQ(Bytes(m, 5, 5), (FogOfWar::FogBytes{0, 0, 0, 0}));
  EXPECT_EQ(Bytes(m, 6, 5)[0], 15);   // near half of the right neighbour: (1/4)^2 of 255
  EXPECT_EQ(Bytes(m, 6, 5)[2], 255);  // its far half stays fogged with sight 1
}

TEST_F(FogOfWarTest, ALongSightCostsTheMapsSizeAndKeepsItsArithmeticExact) {
  TileMap& m = FoggedMap();
  // Every cell of the 10 x 10 map once, whatever the sight length.
  TileMapUtil::RemoveFogOfWarWithFade({0.64f * 5.5f, -0.64f * 5.5f, 0}, INT_MAX);
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 100u);
  TileMapUtil::RemoveFogOfWarWithFade({0.64f * 5.5f, -0.64f * 5.5f, 0}, 100000);
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 200u);
  // A centre far outside still reaches the map's cells and only those.
  TileMapUtil::RemoveFogOfWarWithFade({-1e6f, 1e6f, 0}, INT_MAX);
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 300u);
  // 4 * s * s and the squared half-cell distances are past 32 bits here.
  struct Case {
    int dx, dy, s;
    FogOfWar::FogBytes bytes;
  };
  for (Case c : {Case{30000, 0, 30000, {254, 254, 255, 255}}, Case{-1073741824, 0, INT_MAX, {15, 15, 15, 15}},
                 Case{INT_MAX, 0, INT_MAX, {255, 255, 255, 255}}, Case{0, 0, INT_MAX, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " s " << c.s);
    EXPECT_EQ(FogOfWar::RevealBytes(c.dx, c.dy, c.s), c.bytes);
  }
}

TEST_F(FogOfWarTest, RevealsQueuedFromManyThreadsAllArrive) {
  TileMap& m = FoggedMap();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&m, t] {
      for (int i = 0; i < 100; ++i) m.AddFogOfWarSetToQueue((t * 100 + i) % 100, FogOfWar::FogBytes{0, 0, 0, 0});
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 800u);
  engine.Step(90);
  for (int idx = 0; idx < 100; ++idx) ASSERT_EQ(Bytes(m, idx % 10, idx / 10), (FogOfWar::FogBytes{0, 0, 0, 0})) << idx;
}

TEST_F(FogOfWarTest, AnotherLoadDropsPendingRevealsAndKeepsOneRoutine) {
  TileMap& m = FoggedMap();
  Queue(m, 3, {0, 0, 0, 0});
  ASSERT_TRUE(m.LoadMap());
  EXPECT_EQ(m.fogOfWar().QueuedFogRequestCount(), 0u);
  EXPECT_FALSE(m.fogOfWar().IsFogRoutineRunning());
  engine.Step();
  EXPECT_TRUE(m.fogOfWar().IsFogRoutineRunning());
  EXPECT_EQ(m.runningRoutineCount(), 1u);
  // A map without fog ends the routine at its next run.
  (*data->Data.TileData).pop_back();
  ASSERT_TRUE(m.LoadMap());
  engine.Step(2);
  EXPECT_EQ(m.runningRoutineCount(), 0u);
}

}  // namespace
}  // namespace tilemap_tests
