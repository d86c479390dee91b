// Full UI rebuild: 1,000 graphics (images and texts) marked dirty and rebuilt
// by the UI system, beside a plain loop writing the same quads into vectors
// (one per image, one per glyph). Prints meshes per second for both and their
// ratio.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kGraphics = 1000;

struct Fixture {
  // Declared first, so it is current before the constructor body creates objects. The pointers in
  // graphics are not owned and are of use only while this engine lives.
  bench::TempEngine engine;
  std::vector<Graphic*> graphics;

  Fixture() {
    GameObject* canvas = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < kGraphics; ++i) {
      GameObject* go =
          GameObject::Create("G" + std::to_string(i), canvas->transform(), std::make_unique<RectTransform>());
      // The cast holds because the object was created with a RectTransform just above.
      auto* rt = static_cast<RectTransform*>(go->transform());
      rt->set_sizeDelta({120, 30});
      // Ten columns 120 apart and 100 rows 7 apart: x runs from -600 to 480 and y from -350 to
      // 343. BM_PlainQuadLoop1000 repeats this formula, so change both together.
      rt->set_anchoredPosition({static_cast<float>(i % 10) * 120 - 600, static_cast<float>(i / 10) * 7 - 350});
      // Every fifth graphic is a text, which makes 200 texts and 800 images.
      if (i % 5 == 0) {
        auto* text = go->AddComponent<Text>();
        text->set_text("Item " + std::to_string(i));
        graphics.push_back(text);
      } else {
        graphics.push_back(go->AddComponent<Image>());
      }
    }
    // Builds the meshes once, so the timed loop measures rebuilds only and the plain loop can read
    // vertex counts straight away.
    UiSystem::Current().PerformUpdate();
  }
};

void BM_UiRebuild1000Graphics(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    // All graphics are marked before the single update, since one left unmarked would not give it
    // a mesh to rebuild.
    for (Graphic* g : f.graphics) g->SetVerticesDirty();
    UiSystem::Current().PerformUpdate();
  }
  state.SetItemsProcessed(state.iterations() * kGraphics);
}

struct Vert {
  float x, y, z, u, v;
  uint32_t color;
};

// As many quads per graphic as the UI system writes for it (one per image, one
// per visible glyph of a text), counted from the rebuilt meshes.
void BM_PlainQuadLoop1000(benchmark::State& state) {
  std::vector<int> quads;
  int total = 0;
  {
    // Lives only in this block. The counts are copied out and the engine is gone before timing
    // starts.
    Fixture f;
    for (Graphic* g : f.graphics) {
      quads.push_back(g->canvasMesh()->mesh().vertexCount() / 4);
      total += quads.back();
    }
  }
  std::vector<Vert> verts;
  std::vector<uint32_t> indices;
  for (auto _ : state) {
    verts.clear();
    indices.clear();
    for (int i = 0; i < kGraphics; ++i) {
      float x = static_cast<float>(i % 10) * 120 - 600, y = static_cast<float>(i / 10) * 7 - 350;
      // The quads of a graphic share its width of 120: five glyphs get 24 each. The fallback to 1
      // avoids dividing by zero for an empty mesh.
      float w = 120.0f / static_cast<float>(quads[i] > 0 ? quads[i] : 1);
      for (int q = 0; q < quads[i]; ++q) {
        // x is the centre, so the first quad starts 60 to its left. With x = 0 and five quads the
        // left edges are -60, -36, -12, 12 and 36.
        float left = x - 60 + w * static_cast<float>(q), right = left + w;
        // Taken before the four pushes, so it is the index of this quad's first vertex.
        uint32_t base = static_cast<uint32_t>(verts.size());
        verts.push_back({left, y - 15, 0, 0, 0, 0xFFFFFFFF});
        verts.push_back({left, y + 15, 0, 0, 1, 0xFFFFFFFF});
        verts.push_back({right, y + 15, 0, 1, 1, 0xFFFFFFFF});
        verts.push_back({right, y - 15, 0, 1, 0, 0xFFFFFFFF});
        for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + k);
      }
    }
    benchmark::DoNotOptimize(verts.data());
    benchmark::DoNotOptimize(indices.data());
  }
  // Counts graphics, not quads, to match the UI benchmark's unit; the quad total is reported
  // separately.
  state.SetItemsProcessed(state.iterations() * kGraphics);
  state.counters["quads"] = total;
}

BENCHMARK(BM_UiRebuild1000Graphics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadLoop1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double ui = r.rate("BM_UiRebuild1000Graphics"), plain = r.rate("BM_PlainQuadLoop1000");
    // Both rates must exist before dividing. The ratio says how many times faster the plain loop
    // is, so lower is better for the UI.
    if (ui > 0 && plain > 0)
      std::printf("UI rebuild: %.0f meshes/s; plain quad loop: %.0f meshes/s; plain/UI = %.1fx\n", ui, plain,
                  plain / ui);
    if (ui > 0 && plain > 0) std::printf("UI rebuild / plain quad loop: ratio %.1f (goal <= 4)\n", plain / ui);
  });
}
