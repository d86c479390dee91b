// The world map's costs, each beside a baseline doing the bare part of the
// same work in the same run:
//   - decoding a 512 x 512 map of four layers, against a plain copy of the cells;
//   - rebuilding every chunk of a 128 x 128 view (three tile layers and the fog
//     layer), against writing the tile layers' quads straight into arrays;
//   - fading 10,000 fog cells for one frame, against the bare byte arithmetic;
//   - reveals queued from 8 threads, against the same pushes into a bare
//     vector under a mutex from 8 threads.

#include "bench/BenchSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "game/tilemap/TileChunkPool.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapData.h"
#include "game/tilemap/Tileset.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

using namespace TileWorld;

namespace {

// With kLayers this gives 512 * 512 * 4 = 1,048,576 cells per decoded map, the item count that the
// decode and plain copy benchmarks both report.
constexpr int kSide = 512;
constexpr int kLayers = 4;

// One engine for every world: engines nest, and a world must live on the
// engine that is current.
bench::TempEngine& Engine() {
  // Built on the first call, from inside World's constructor. It is therefore complete before the
  // static world is, and statics go in reverse order, so at exit the world is destroyed while its
  // engine still stands.
  static bench::TempEngine engine;
  return engine;
}

struct World {
  engine::Texture2D atlas{1024, 1024};
  Tileset tileset{"tiles"};
  TileMapData data{"map"};
  TileMap* map = nullptr;

  World(int side, bool fog) {
    Engine();
    map = nullptr;
    tileset.TileWidth = tileset.TileHeight = 64;
    auto sub = std::make_shared<Tileset::SubTilesetConf>();
    // A 512 x 512 area cut into 64 x 64 tiles holds 8 * 8 = 64 tiles, which matches the 64 ids
    // drawn below.
    sub->AtlasRec = engine::Rect(0, 512, 512, 512);
    tileset.AtlasSlots = std::vector<Tileset::AtlasSlot>{{{sub}}};
    tileset.set_AtlasTexture(&atlas);
    data.Data.TileMapWidth = data.Data.TileMapHeight = side;
    // The fixed seed gives the same cells in every run, so results from different runs compare the
    // same work.
    std::mt19937 rng(7);
    for (int l = 0; l < kLayers; ++l) {
      std::vector<int32_t> cells(static_cast<size_t>(side) * side);
      for (size_t c = 0; c < cells.size();) {
        // The cast comes before the subtraction because rng() is unsigned and could not go below
        // zero. On an upper layer a draw of 10 becomes -22 and is stored as -1 (empty), while a
        // draw of 40 becomes tile 8.
        int32_t id = static_cast<int32_t>(rng() % 64) - (l > 0 ? 32 : 0);  // upper layers half empty
        // Ids come in runs of 1 to 6 equal cells. A run may cross the end of a row, as the cells
        // are one flat array, and the last one is cut off at the array's end.
        size_t run = 1 + rng() % 6;
        for (size_t k = 0; k < run && c < cells.size(); ++k) cells[c++] = std::max(id, -1);
      }
      auto layer = std::make_shared<TileMapSerializeData::TileLayer>();
      layer->Name = "layer" + std::to_string(l);
      // Only the last layer, index 3, can be the fog layer. The benchmarks below rely on this when
      // they address fog as kLayers - 1.
      layer->LayerType = fog && l == kLayers - 1 ? eLayerType::FogOfWar : eLayerType::Ground;
      layer->Tiles = TileMapSerializeData::Compress(cells);
      data.Data.TileData->push_back(layer);
    }
    engine::GameObject* go = engine::GameObject::Create("World");
    map = go->AddComponent<TileMap>();
    map->set_Dynamic(true);  // chunks only where asked
    map->set_Tileset(&tileset);
    map->set_MapData(&data);
  }
};

// One live map for every benchmark: a second map would destroy itself at its
// first frame, as only one map may be live.
World& TheWorld() {
  // The benchmarks share this world and leave changed cells and queued requests in it, so each one
  // calls LoadMap before it depends on the map's state.
  static World world(kSide, true);
  return world;
}

void BM_DecodeMap(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    w.map->LoadMap();
    benchmark::DoNotOptimize(w.map->TileLayers.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide * kLayers);
}
BENCHMARK(BM_DecodeMap)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfCells(benchmark::State& state) {
  World& w = TheWorld();
  w.map->LoadMap();
  // Declared outside the loop so that, after the first pass, assignment reuses the memory already
  // held and the baseline is copying alone, without allocation.
  std::vector<std::vector<std::optional<Tile>>> copy;
  for (auto _ : state) {
    copy = w.map->TileLayers;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide * kLayers);
}
BENCHMARK(BM_PlainCopyOfCells)->Unit(benchmark::kMillisecond);

// In cells. With chunks of 32 the view is 4 x 4 chunks on each layer, or 64 chunks over the four
// layers.
constexpr int kView = 128;

void BM_RebuildChunksInView(benchmark::State& state) {
  World& w = TheWorld();
  w.map->LoadMap();
  TileChunkPool& pool = *w.map->chunkPool();
  for (auto _ : state) {
    // One marked tile stands for its whole 32 x 32 chunk, so 64 marks request the full view. The
    // marks must be renewed in each iteration, before UpdateChunks, to give it chunks to rebuild.
    for (int l = 0; l < kLayers; ++l)
      for (int y = 0; y < kView; y += 32)
        for (int x = 0; x < kView; x += 32) pool.MarkUpdatedTile(x, y, l);
    pool.UpdateChunks();
  }
  state.SetItemsProcessed(state.iterations() * kView * kView * kLayers);
}
BENCHMARK(BM_RebuildChunksInView)->Unit(benchmark::kMillisecond);

void BM_PlainQuadsInView(benchmark::State& state) {
  World& w = TheWorld();
  w.map->LoadMap();
  std::vector<engine::Vector3> v;
  std::vector<engine::Vector2> uv;
  std::vector<engine::Color32> c;
  std::vector<uint32_t> t;
  for (auto _ : state) {
    for (int l = 0; l < kLayers; ++l) {
      for (int cy = 0; cy < kView; cy += 32)
        for (int cx = 0; cx < kView; cx += 32) {
          // Each chunk starts with empty arrays, so its vertex indices restart at 0. Clearing
          // keeps the capacity, and later chunks seldom need to allocate.
          v.clear(), uv.clear(), c.clear(), t.clear();
          for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j) {
              const Tile& tile = w.map->GetAutoTile(cx + i, cy + j, l);
              // Fog cells are looked up and then skipped, yet they stay in the item count, so both
              // sides of the ratio divide by the same 65,536 cells.
              if (tile.Id < 0 || l == kLayers - 1) continue;
              const engine::Rect& r = w.tileset.AutoTileRects[static_cast<size_t>(tile.TilePartsIdx)];
              uint32_t k = static_cast<uint32_t>(v.size());
              for (int q = 0; q < 4; ++q) {
                v.emplace_back(i * 0.64f, -j * 0.64f, 0.0f);
                uv.emplace_back(r.x / 1024, r.y / 1024);
                c.emplace_back(255, 255, 255, 255);
              }
              // Two triangles share the corners k and k + 2. For the second tile of a chunk k is
              // 4, giving 6, 5, 4 and 4, 7, 6.
              for (uint32_t idx : {k + 2, k + 1, k, k, k + 3, k + 2}) t.push_back(idx);
            }
          benchmark::DoNotOptimize(v.data());
          benchmark::DoNotOptimize(t.data());
        }
    }
  }
  state.SetItemsProcessed(state.iterations() * kView * kView * kLayers);
}
BENCHMARK(BM_PlainQuadsInView)->Unit(benchmark::kMillisecond);

constexpr int kFadingCells = 10000;

void BM_FadeFogCells(benchmark::State& state) {
  World& w = TheWorld();
  w.map->LoadMap();
  // Must follow LoadMap and precede the timed loop, so that the routine's start is not measured.
  Engine().engine().Step(1, 1.0 / 30);  // starts the fog routine
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kFadingCells; ++i) {
      // Puts the cell back to -1, whose four bytes are all 255, or repeated iterations would run
      // out of fading to do. Here i = y * 512 + x, so the 10,000 cells fill rows 0 to 18 and end
      // at x = 271 in row 19.
      w.map->SetAutoTile(i % kSide, i / kSide, -1, kLayers - 1, false);
      w.map->AddFogOfWarSetToQueue(i, FogOfWar::FogBytes{0, 0, 0, 0});
    }
    Engine().engine().Step(1, 1.0 / 30);  // merges the requests (their first fade step)
    state.ResumeTiming();
    // The timing covers a whole engine frame, so any other work done per frame counts towards the
    // fade as well.
    Engine().engine().Step(1, 1.0 / 30);  // one more fade frame of 10,000 cells
  }
  state.SetItemsProcessed(state.iterations() * kFadingCells);
}
BENCHMARK(BM_FadeFogCells)->Unit(benchmark::kMillisecond);

void BM_PlainFadeArithmetic(benchmark::State& state) {
  // Bytes 0 to 3 are the current values and bytes 4 to 7 their targets.
  std::vector<std::array<uint8_t, 8>> cells(kFadingCells);
  for (auto _ : state) {
    for (auto& cell : cells) cell = {255, 255, 255, 255, 0, 0, 0, 0};
    for (auto& cell : cells)
      for (int k = 0; k < 4; ++k) {
        int d = cell[k] - cell[4 + k];
        // A step is a twentieth of the distance but at least 1. From 255 to 0 it is 12, leaving
        // 243; at a distance of 19 the division gives 0, and without the minimum the value would
        // never arrive.
        if (d > 0) cell[k] = static_cast<uint8_t>(cell[k] - (d >= 20 ? d / 20 : 1));
      }
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kFadingCells);
}
BENCHMARK(BM_PlainFadeArithmetic)->Unit(benchmark::kMillisecond);

constexpr int kRevealsPerThread = 20000;

void BM_RevealsFromEightThreads(benchmark::State& state) {
  World& w = TheWorld();
  w.map->LoadMap();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRevealsPerThread; ++i)
          w.map->AddFogOfWarSetToQueue((t * kRevealsPerThread + i) % 10000, FogOfWar::FogBytes{1, 2, 3, 4});
      });
    // The threads must have ended before LoadMap empties the queue. Starting and joining them is
    // timed here and in the baseline alike.
    for (auto& th : threads) th.join();
    state.PauseTiming();
    w.map->LoadMap();  // empties the queue
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 8 * kRevealsPerThread);
}
// The calling thread mostly waits in join, so its own CPU time would miss the workers' effort.
// UseRealTime also adds "/real_time" to the name, which main needs to find the result.
BENCHMARK(BM_RevealsFromEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLockedPushesEightThreads(benchmark::State& state) {
  struct Request {
    int idx;
    std::array<uint8_t, 4> values;
    uint8_t count;
  };
  std::mutex m;
  std::vector<Request> queue;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRevealsPerThread; ++i) {
          std::lock_guard<std::mutex> lock(m);
          queue.push_back(Request{(t * kRevealsPerThread + i) % 10000, {1, 2, 3, 4}, 4});
        }
      });
    for (auto& th : threads) th.join();
    state.PauseTiming();
    // Keeps the capacity, so iterations after the first push without growing the vector.
    queue.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 8 * kRevealsPerThread);
}
BENCHMARK(BM_PlainLockedPushesEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEnabled(false);
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    auto ratio = [&](const char* what, const char* a, const char* b) {
      double x = r.rate(a), y = r.rate(b);
      // A pair lacking either rate, for instance after a filtered run, prints nothing and never
      // divides by zero. Above 1 means faster than the baseline: 50 million against 200 million
      // cells per second prints 0.25x.
      if (x > 0 && y > 0) std::printf("%s: %.2fx the baseline's cells per second\n", what, x / y);
    };
    ratio("decode 512x512x4 / plain copy of the cells", "BM_DecodeMap", "BM_PlainCopyOfCells");
    ratio("rebuild chunks in view / plain quads", "BM_RebuildChunksInView", "BM_PlainQuadsInView");
    ratio("fog fade frame / bare fade arithmetic", "BM_FadeFogCells", "BM_PlainFadeArithmetic");
    ratio("reveals from 8 threads / bare locked pushes from 8 threads", "BM_RevealsFromEightThreads/real_time",
          "BM_PlainLockedPushesEightThreads/real_time");
  });
}
