// UI widgets: scrolling a recycling list of 100,000 items for 1,000 frames
// beside a list of 100 items scrolled over the same positions (the frame
// cost and the live cells must not grow with the item count); and an emoji
// text of 500 characters set and laid out beside a plain text of the same
// length. Prints each ratio.

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/PngCodec.h"
#include "engine/scroll/ScrollList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/ui/widgets/CellView.h"
#include "game/ui/widgets/EmojiText.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace engine;

namespace {

// Each benchmark builds its scene in a temporary engine, then times a loop that changes one thing
// and steps the engine. The work done is recorded as items, frames for the lists and characters
// for the texts, so each result is a rate. After the run, main looks these rates up by benchmark
// name, turns them back into microseconds and divides one by the other. Setup stays outside the
// timed loops.
constexpr int kFrames = 1000;

class Source final : public Behaviour, public ScrollDataSource {
 public:
  std::string_view TypeName() const override { return "BenchSource"; }
  int count = 0;
  CellView* templ = nullptr;
  int GetNumberOfCells(ScrollList&) override { return count; }
  float GetCellViewSize(ScrollList&, int) override { return 50; }
  // Asks the list for a cell made from templ, so templ must be set before the list loads its data.
  ScrollCell* GetCellView(ScrollList& list, int, int) override { return list.GetCellView(templ); }
};

void BM_ScrollList(benchmark::State& state) {
  bench::TempEngine temp;
  LuaFramework::RegisterGameTypes();
  GameObject* go = GameObject::Create("List", nullptr, std::make_unique<RectTransform>());
  static_cast<RectTransform*>(go->transform())->set_sizeDelta({300, 300});
  auto* list = go->AddComponent<ScrollList>();
  auto* source = go->AddComponent<Source>();
  source->count = static_cast<int>(state.range(0));
  GameObject* t = GameObject::Create("Cell", nullptr, std::make_unique<RectTransform>());
  source->templ = t->AddComponent<CellView>();
  // The count and the template are already in place here, because ReloadData works from what the
  // source reports.
  list->set_dataSource(source);
  list->ReloadData();
  // The same positions for both lists: back and forth over the first 4,700.
  float position = 0, step = 7;
  int maxLive = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      position += step;
      // 100 cells of 50 make 5,000, and less the 300 of the list's height that leaves 4,700, the
      // furthest the short list can scroll.
      if (position > 4700 || position < 0) {
        step = -step;
        // Undoes the step that went too far and takes one the other way: 4,697 + 7 = 4,704 is past
        // the end, so the position becomes 4,704 - 14 = 4,690.
        position += 2 * step;
      }
      RectTransform* c = list->container();
      c->set_anchoredPosition({0, position});
      temp.engine().Step(1);
      // Pooled cells count too, so cells that pile up in the pool raise the peak as much as
      // visible ones.
      maxLive = std::max(maxLive, list->activeCellCount() + list->pooledCellCount());
    }
  }
  state.counters["live_cells"] = maxLive;
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// 500 characters; with codes, one in every 15 (about 33 pictures).
std::string Chat(bool codes) {
  std::string s;
  // With codes, each pair of turns adds 4 + 11 = 15 characters. 33 pairs make 495 and one more
  // code makes 499, so the cut at 500 falls in plain letters and splits no code.
  for (int i = 0; s.size() < 500; ++i) s += codes && i % 2 == 0 ? "[/01" : "abcdefghijk";
  return s.substr(0, 500);
}

template <class T>
void SetAndLayOut(benchmark::State& state, bool codes) {
  bench::TempEngine temp(RuntimePlatform::Linux);
  LuaFramework::RegisterGameTypes();
  std::filesystem::path dir = temp.root() / "package/bin/resources/EmojiData";
  std::filesystem::create_directories(dir);
  std::vector<Color32> pixels(32 * 32, Color32(255, 200, 0, 255));
  auto png = PngCodec::Encode(32, 32, pixels);
  // The temporary stream closes at the end of the statement, so the picture is fully on disk
  // before the text component is created.
  std::ofstream(dir / "emoji.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  std::ofstream(dir / "EmojiData.json")
      << R"({"datas": [{"key": "[/01", "sprite": {"texture": "EmojiData/emoji", "rect": [0, 0, 32, 32]}}]})";
  GameObject* canvas = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  canvas->AddComponent<Canvas>();
  GameObject* go = GameObject::Create("Text", canvas->transform(), std::make_unique<RectTransform>());
  static_cast<RectTransform*>(go->transform())->set_sizeDelta({600, 2000});
  T* text = go->AddComponent<T>();
  const std::string a = Chat(codes), b = a + " ";
  bool flip = false;
  for (auto _ : state) {
    // Alternate two texts so every set lays out anew.
    text->set_text((flip = !flip) ? a : b);
    temp.engine().Step(2);
  }
  // Counts 500 characters per set, the same figure main multiplies by to get the time of one set.
  state.SetItemsProcessed(state.iterations() * 500);
}

void BM_EmojiText500(benchmark::State& state) { SetAndLayOut<EmojiText>(state, true); }
void BM_PlainText500(benchmark::State& state) { SetAndLayOut<Text>(state, false); }

// The argument becomes part of the name, as in BM_ScrollList/100, and main looks up exactly these
// names.
BENCHMARK(BM_ScrollList)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmojiText500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainText500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double small = r.rate("BM_ScrollList/100"), big = r.rate("BM_ScrollList/100000");
    // A rate that is not positive skips the line, which also keeps zero out of the divisions.
    // Rates are inverse to time, so small / big is the cost with 100,000 items over the cost with
    // 100: 50,000 against 40,000 frames per second gives 20 us, 25 us and 1.25x.
    if (small > 0 && big > 0)
      std::printf("BM_ScrollList: %.1f us per frame with 100,000 items; %.1f us with 100; 100,000/100 = %.2fx\n",
                  1e6 / big, 1e6 / small, small / big);
    double emoji = r.rate("BM_EmojiText500"), plain = r.rate("BM_PlainText500");
    if (emoji > 0 && plain > 0)
      std::printf("BM_EmojiText500: %.1f us per set and layout; plain text %.1f us; emoji/plain = %.2fx\n",
                  500 / emoji * 1e6, 500 / plain * 1e6, plain / emoji);
  });
}
