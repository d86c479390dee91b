// Software drawing of a 1280 x 720 frame: a UI of 200 graphics (sliced panels,
// filled icons and texts with real glyphs) and a tile-map-like grid of 40 x 25
// textured quads through an orthographic camera, each beside a plain fill of
// the same pixel count. Prints frames per second and how many plain fills one
// drawn frame costs.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/FreeTypeFont.h"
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

// Used by the plain fill alone; the two drawing benchmarks hand the painter a frame buffer without
// a size. The comparison per pixel holds only while both sizes agree.
constexpr int kWidth = 1280, kHeight = 720;

// Red rises with x and green with y, stored row by row. The integer division stays below 255: at
// width 32 the last column gets 31 * 255 / 32 = 247. Alpha 230 leaves the pixels slightly
// transparent, so alpha blending has real mixing to do.
std::vector<Color32> Pattern(int w, int h) {
  std::vector<Color32> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] =
          Color32(static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128, 230);
  return px;
}

void BM_DrawUi200Graphics(benchmark::State& state) {
  // A new engine for each call, so the library's repeated calls do not pile up graphics in one
  // scene.
  bench::TempEngine engine;
  std::string font = FreeTypeFont::FindSystemFont();
  if (!font.empty()) FreeTypeFont::InstallAsDefault(font);
  Texture2D tex(32, 32, Pattern(32, 32));
  // Borders of 8 on a 32-pixel square leave a 16 by 16 middle part to stretch.
  Sprite sliced(&tex, Rect(0, 0, 32, 32), {0.5f, 0.5f}, 100, {8, 8, 8, 8});
  GameObject* canvas = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  canvas->AddComponent<Canvas>();
  // i % 4 picks the kind: 0 and 1 are sliced images, 2 a filled one and 3 a text, which makes 100,
  // 50 and 50.
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create("G", canvas->transform(), std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transform());
    // A fixed scatter, the same in every run, with x from -550 to 549 and y from -310 to 309. For
    // i = 12, 1164 % 1100 - 550 = -486 and 636 % 620 - 310 = -294.
    rt->set_anchoredPosition({static_cast<float>((i * 97) % 1100 - 550), static_cast<float>((i * 53) % 620 - 310)});
    if (i % 4 == 3) {
      rt->set_sizeDelta({220, 40});
      auto* t = go->AddComponent<Text>();
      t->set_text("物品 " + std::to_string(i) + " Item");
      t->set_fontSize(22);
    } else {
      // Widths run from 60 to 220 in steps of 40 and heights are 40, 70 or 100; i = 13 gives 180
      // by 70.
      rt->set_sizeDelta({static_cast<float>(60 + i % 5 * 40), static_cast<float>(40 + i % 3 * 30)});
      auto* img = go->AddComponent<Image>();
      img->set_sprite(&sliced);
      img->set_type(i % 4 == 2 ? Image::Type::Filled : Image::Type::Sliced);
      if (i % 4 == 2) img->set_fillMethod(Image::FillMethod::Radial360), img->set_fillAmount(0.7f);
    }
  }
  // Run once before the loop, and no frame is stepped inside it, so the timed part is Paint alone
  // over a scene that does not change.
  UiSystem::Current().PerformUpdate();
  FramePainter painter;
  FrameBuffer frame;
  for (auto _ : state) {
    painter.Paint(frame);
    benchmark::DoNotOptimize(frame.pixels().data());
  }
  state.SetItemsProcessed(state.iterations());
  // The resolver is static and would outlive this benchmark's engine, so it is cleared again.
  Font::SetResolver({});
}

void BM_DrawTileGrid40x25(benchmark::State& state) {
  bench::TempEngine engine;
  Texture2D atlas(64, 64, Pattern(64, 64));
  Material material(Shader::Find("Unlit/Transparent"));
  material.set_mainTexture(&atlas);
  // One mesh of 40 x 25 unit tiles, each showing a quarter of the atlas.
  std::vector<Vector3> pos;
  std::vector<Vector2> uv;
  std::vector<uint32_t> tris;
  // Neighbouring tiles show different parts of the atlas, so they cannot share corners: 1,000
  // tiles give 4,000 vertices and 6,000 indices.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 40; ++c) {
      // Has to be read before the four corners are added, as it is the index of the first. The
      // second tile has base 4 and the triangles 4, 5, 6 and 4, 6, 7.
      auto base = static_cast<uint32_t>(pos.size());
      float x = static_cast<float>(c), y = static_cast<float>(r);
      pos.insert(pos.end(), {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
      // Each offset is 0 or 0.5, so a tile takes one of four quarters. Column 1 in row 2 has u =
      // 0.5 and v = 0.
      float u = (c + r) % 2 * 0.5f, v = r % 2 * 0.5f;
      uv.insert(uv.end(), {{u, v}, {u + 0.5f, v}, {u + 0.5f, v + 0.5f}, {u, v + 0.5f}});
      tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  Mesh mesh;
  mesh.SetVertices(pos);
  mesh.SetUVs(uv);
  mesh.SetTriangles(tris);
  GameObject* map = GameObject::Create("Map");
  map->AddComponent<MeshFilter>()->set_sharedMesh(&mesh);
  map->AddComponent<MeshRenderer>()->set_sharedMaterial(&material);
  GameObject* camGo = GameObject::Create("Camera");
  // The middle of the 40 by 25 grid, set back along z from the plane of the tiles.
  camGo->transform()->set_position({20, 12.5f, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 12.5f;  // 25 rows high; 40 columns fill 16:9 less a sliver
  cam->clearFlags = CameraClearFlags::SolidColor;
  FramePainter painter;
  FrameBuffer frame;
  for (auto _ : state) {
    painter.Paint(frame);
    benchmark::DoNotOptimize(frame.pixels().data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainFill1280x720(benchmark::State& state) {
  FrameBuffer frame(kWidth, kHeight);
  // The colour changes with each fill, and the unsigned byte wraps from 255 to 0.
  uint8_t shade = 0;
  for (auto _ : state) {
    frame.Clear(Color32(shade++, 0, 0, 255));
    benchmark::DoNotOptimize(frame.pixels().data());
    // Makes the compiler treat the written pixels as read, so the fill cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_DrawUi200Graphics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTileGrid40x25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill1280x720)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double ui = r.rate("BM_DrawUi200Graphics"), grid = r.rate("BM_DrawTileGrid40x25");
    double fill = r.rate("BM_PlainFill1280x720");
    // A cost in fills is the ratio of the two rates: at 5,000 fills and 100 UI frames per second,
    // one UI frame costs 50 fills. A benchmark with no rate loses its line.
    if (fill > 0 && ui > 0)
      std::printf("UI of 200 graphics: %.1f frames/s; plain fill: %.0f frames/s; one UI frame = %.1f fills\n", ui, fill,
                  fill / ui);
    if (fill > 0 && grid > 0)
      std::printf("40 x 25 tile grid: %.1f frames/s; plain fill: %.0f frames/s; one grid frame = %.1f fills\n", grid,
                  fill, fill / grid);
  });
}
