// The world map demo as a person runs it: its package laid out by its build
// script, its scripts run by luarun.

#include "engine/core/FileUtil.h"
#include "engine/render/PngCodec.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the real build script and the real luarun as separate processes, then judges them by exit
// status, printed lines and one screenshot. It therefore needs both programs' paths from
// TEST_SOURCE_DIR and TEST_BINARY_DIR.
TEST(TileMapDemo, WalksTheExplorerToTheWallThroughRevealedFogAndDrawsIt) {
  testing_support::TempDir dir;
  const std::string source = TEST_SOURCE_DIR;
  auto build = testing_support::RunCommand(source + "/demo/tilemap/build.sh " + TEST_BINARY_DIR + " " +
                                           (dir / "package") + " 2>&1");
  // Error output is folded into the captured text by 2>&1, so a failed step shows its own
  // messages.
  ASSERT_EQ(build.status, 0) << build.output;
  // The fixed step ties a frame number to a moment of the walk: frame 260 is 260 * 0.0333, about
  // 8.7 seconds in.
  auto run = testing_support::RunCommand(std::string(TEST_BINARY_DIR) + "/apps/luarun/luarun --device " +
                                         (dir / "device") + " --platform ios --package " + (dir / "package") +
                                         " --fixed-dt 0.0333 --seconds 15 --screenshot " + (dir / "shot.png") +
                                         " --screenshot-frame 260 " + source + "/demo/tilemap/scripts 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  // The number after # is row * 40 + column: cell (12, 12) is 12 * 40 + 12 = 492.
  for (const char* line :
       {"[WORLD] map loaded: 40 x 25 cells, fogged", "[WORLD] cell (12, 12) #492: grass, fog 0",
        "[WORLD] cell (17, 12) #497: grass, fog 254", "[WORLD] explorer at (19, 12), can not move east",
        "[WORLD] cell (20, 12) #500: grass under a wall, fog 0"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;

  // The picture near the end of the walk: the camera over the explorer, the
  // terrain around its path revealed, fog elsewhere, and no bare background.
  auto file = engine::fs::ReadFile(dir / "shot.png");
  ASSERT_TRUE(file);
  auto shot = engine::PngCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(file->data()), file->size()));
  ASSERT_TRUE(shot);
  // The size must be settled before any pixel is read, as the lookup below has 1280 and 719 built
  // in.
  ASSERT_EQ(shot->width, 1280);
  ASSERT_EQ(shot->height, 720);
  // Pixel rows are stored from the bottom up, while the spots count from the top: (640, 360) reads
  // row 359, index 359 * 1280 + 640 = 460160.
  auto at = [&](int x, int yFromTop) { return shot->pixels[static_cast<size_t>((719 - yFromTop) * 1280 + x)]; };
  // Allows each colour channel to differ by 8; alpha is not compared.
  auto near = [](engine::Color32 got, engine::Color32 want) {
    return std::abs(got.r - want.r) <= 8 && std::abs(got.g - want.g) <= 8 && std::abs(got.b - want.b) <= 8;
  };
  struct Spot {
    const char* what;
    int x, y;
    engine::Color32 colour;
  };
  for (Spot spot :
       {Spot{"the explorer", 640, 360, {242, 77, 38, 255}}, Spot{"grass west of it", 400, 300, {70, 150, 60, 255}},
        Spot{"the pond's beach", 350, 470, {220, 200, 120, 255}}, Spot{"fog", 20, 20, {0, 0, 0, 255}},
        Spot{"fog", 1270, 710, {0, 0, 0, 255}}}) {
    engine::Color32 c = at(spot.x, spot.y);
    EXPECT_TRUE(near(c, spot.colour)) << spot.what << " at " << spot.x << "," << spot.y << ": " << int{c.r} << ","
                                      << int{c.g} << "," << int{c.b};
  }
  size_t white = 0;
  // All three channels must exceed 240, so the explorer's red of 242 is not counted: its green is
  // 77.
  for (engine::Color32 c : shot->pixels) white += c.r > 240 && c.g > 240 && c.b > 240;
  EXPECT_EQ(white, 0u) << "pixels of bare white background";
}

}  // namespace
