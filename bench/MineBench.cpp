// The mine field: building the whole 95 x 121 map (cells, chunk, mesh) and
// refreshing the mesh after every cell's status changed, beside a plain fill
// of arrays of the same size; and touch-to-cell conversions through the
// controller beside the bare rounding arithmetic. Prints each ratio.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/mine/FractionalHex.h"
#include "game/mine/HexMap.h"
#include "game/mine/MapData.h"
#include "game/mine/MineGame.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace engine;

namespace {

// 95 rows of 121 columns make 11,495 cells, the item count behind every per-cell rate here.
constexpr int kCells = Mine::MapData::kRows * Mine::MapData::kColumns;
constexpr int kPoints = 4096;

// The engine and the map component are made once outside the timed loop, so an iteration times
// only Build, and from the second one on Build runs on a component that already holds a map.
void BM_BuildFullMap(benchmark::State& state) {
  bench::TempEngine engine;
  auto* map = GameObject::Create("Map")->AddComponent<Mine::HexMap>();
  for (auto _ : state) {
    Mine::MapData data = Mine::MapData::Build("mine", *map);
    benchmark::DoNotOptimize(data.rows);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_RefreshAllStatuses(benchmark::State& state) {
  bench::TempEngine engine;
  auto* map = GameObject::Create("Map")->AddComponent<Mine::HexMap>();
  Mine::MapData::Build("mine", *map);
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    // Adding the round moves every cell to another status each time, so no iteration repeats the
    // values of the last: a node with id 5 gets (5 + 1) & 3 = 2 in round 1 and 3 in round 2.
    for (Mine::HexNode& node : map->Nodes()) node.SetNodeStatus((node.id + round) & 3);
    // One refresh follows the whole batch of status changes, so the time covers 11,495 setters and
    // a single Refresh.
    map->Refresh();
  }
  benchmark::DoNotOptimize(map->chunk()->mesh()->uv().data());
  state.SetItemsProcessed(state.iterations() * kCells);
}

// The same four arrays, allocated and filled in one plain loop.
void BM_PlainFillSameSize(benchmark::State& state) {
  for (auto _ : state) {
    // The vectors are created inside the loop so that allocation counts too: four vertices and six
    // indices a cell, 45,980 and 68,970 in all.
    std::vector<Vector3> vertices(kCells * 4);
    std::vector<Color32> colors(kCells * 4, Color32(255, 255, 255, 255));
    std::vector<Vector2> uv(kCells * 4);
    std::vector<uint32_t> triangles(kCells * 6);
    for (uint32_t i = 0; i < static_cast<uint32_t>(kCells); ++i) {
      // Cells run row by row, with 121 matching the map's column count; cell 122 is column 1 of
      // row 1, centred at (0.38, -0.48).
      float x = 0.38f * static_cast<float>(i % 121), y = -0.48f * static_cast<float>(i / 121);
      uint32_t k = i * 4;
      // Corners go top left, bottom left, bottom right, top right. A quad is 0.64 high while rows
      // are 0.48 apart, so neighbouring rows overlap by 0.16.
      vertices[k] = {x - 0.19f, y + 0.32f, 0};
      vertices[k + 1] = {x - 0.19f, y - 0.32f, 0};
      vertices[k + 2] = {x + 0.19f, y - 0.32f, 0};
      vertices[k + 3] = {x + 0.19f, y + 0.32f, 0};
      float u = static_cast<float>(i & 1) * 0.5f;
      uv[k] = {u, 0};
      uv[k + 1] = {u, 0.5f};
      uv[k + 2] = {u + 0.5f, 0.5f};
      uv[k + 3] = {u + 0.5f, 0};
      uint32_t* t = &triangles[i * 6];
      // Two triangles share the diagonal from corner 0 to corner 2 and wind the same way; cell 1
      // (k = 4) gets 6, 5, 4 and 4, 7, 6.
      t[0] = k + 2, t[1] = k + 1, t[2] = k, t[3] = k, t[4] = k + 3, t[5] = k + 2;
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(colors.data());
    benchmark::DoNotOptimize(uv.data());
    benchmark::DoNotOptimize(triangles.data());
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}

// Scatters points over a 1280 x 720 screen without a random generator, so both conversion
// benchmarks get the same input: point 40 is (1480 % 1280, 3640 % 720) = (200, 40). The pattern
// repeats only after 11,520 points, so all 4,096 differ.
std::vector<Vector2> ScreenPoints() {
  std::vector<Vector2> points;
  points.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i)
    points.push_back({static_cast<float>((i * 37) % 1280), static_cast<float>((i * 91) % 720)});
  return points;
}

void BM_ScreenPointToCell(benchmark::State& state) {
  bench::TempEngine engine;
  auto* map = GameObject::Create("Map")->AddComponent<Mine::HexMap>();
  Mine::MapData::Build("mine", *map);
  GameObject* camGo = GameObject::Create("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 3.6f;
  camGo->transform()->set_localPosition({-19.6f, -24.5f, -10});
  auto* game = GameObject::Create("Receiver")->AddComponent<Mine::MineGame>();
  game->map = map;
  game->camTr = camGo->transform();
  game->cam = cam;
  const std::vector<Vector2> points = ScreenPoints();
  // Summing the ids, with -1 for a point that yields none, keeps the conversions from being
  // optimized away.
  int64_t sum = 0;
  for (auto _ : state)
    for (Vector2 p : points) sum += game->ScreenPointToId(p).value_or(-1);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The conversion's arithmetic alone, with every input already at hand.
void BM_BareRounding(benchmark::State& state) {
  const std::vector<Vector2> points = ScreenPoints();
  // The camera position equals the one set in BM_ScreenPointToCell, and theta is -85 degrees in
  // radians. Sine and cosine are taken once, outside the timed loop.
  const float k = 1, cx = -19.6f, cy = -24.5f, w = 1280, h = 720, hh = 32, theta = -85 * 0.017453292f;
  const float cs = std::cos(theta), sn = std::sin(theta);
  int64_t sum = 0;
  for (auto _ : state) {
    for (Vector2 p : points) {
      // Moves the origin to the screen centre, flips y to point up, adds the camera offset and
      // divides by hh: the centre (640, 360) gives a = -1960 / 32 = -61.25 and b = 2450 / 32 =
      // 76.5625.
      float a = (cx * 100 * k + (p.x - w / 2)) / hh, b = ((h / 2 - p.y) - cy * 100 * k) / hh;
      float u = (cs * a + sn * b) / k, v = (cs * b - sn * a) / k;
      // At 100 pixels a unit and hh = 32, the plain fill's 0.38 column step is 1.1875 and its 0.48
      // row step is 1.5, hence the two divisors; v / 3 is half of r, the half-column shift of each
      // row.
      float r = 2 * v / 3, q = u / 1.1875f - v / 3;
      Mine::Hex hex = Mine::FractionalHex::HexRound({q, r, -q - r});
      sum += hex.ID();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_BuildFullMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAllStatuses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFillSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPointToCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRounding)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double plain = r.rate("BM_PlainFillSameSize");
    for (const char* name : {"BM_BuildFullMap", "BM_RefreshAllStatuses"}) {
      double rate = r.rate(name);
      // Rates are cells per second, so kCells / rate is the time of one field. The ratio divides
      // plain by map because times are the inverse of rates: 5 M/s against 1 M/s prints 5.0x.
      // Nothing is printed unless both rates are positive, as when a filter leaves one out.
      if (rate > 0 && plain > 0)
        std::printf("%s: %.2f ms for the field; plain fill %.2f ms; map/plain = %.1fx\n", name, kCells / rate * 1e3,
                    kCells / plain * 1e3, plain / rate);
    }
    double bare = r.rate("BM_BareRounding"), conv = r.rate("BM_ScreenPointToCell");
    if (bare > 0 && conv > 0)
      std::printf("BM_ScreenPointToCell: %.1f M conversions/s; bare rounding %.1f M/s; bare/controller = %.2fx\n",
                  conv / 1e6, bare / 1e6, bare / conv);
  });
}
