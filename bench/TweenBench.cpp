// 5,000 concurrent tweens advanced once per frame by the tween manager, beside
// plain loops easing and interpolating 5,000 values and storing them the way
// the tweens store them (a transform's setter, a std::function setter). Prints tween updates per second for
// both and their ratio.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

constexpr int kTweens = 5000;
constexpr float kFrame = 1.0f / 60.0f;

void BM_TweenManager5000Transforms(benchmark::State& state) {
  bench::TempEngine engine;
  GameObject* root = GameObject::Create("Root");
  for (int i = 0; i < kTweens; ++i) {
    Transform* t = GameObject::Create("T", root->transform())->transform();
    Tweens::MoveLocal(t, {10, 5, 0}, 2).CurveCode(i % 36).Repeat(-1, LoopMode::Yoyo);
  }
  TweenManager& manager = TweenManager::Current();
  for (auto _ : state) manager.Update(kFrame, kFrame);
  state.SetItemsProcessed(state.iterations() * kTweens);
}

void BM_TweenManager5000Values(benchmark::State& state) {
  bench::TempEngine engine;
  std::vector<float> values(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[i];
    Tweens::Float([v] { return *v; }, [v](float x) { *v = x; }, 100, 2).CurveCode(i % 36).Repeat(-1, LoopMode::Yoyo);
  }
  TweenManager& manager = TweenManager::Current();
  for (auto _ : state) manager.Update(kFrame, kFrame);
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * kTweens);
}

// Progress of a yoyo loop of duration d after elapsed seconds: 0..1, then back.
float Yoyo(float elapsed, float d) {
  float cycles = elapsed / d;
  int whole = static_cast<int>(cycles);
  float t = cycles - static_cast<float>(whole);
  return whole % 2 ? 1 - t : t;
}

// The same easing, storing each result through the setter the float tweens
// are given (a std::function writing into the values array).
void BM_PlainEaseLoop5000(benchmark::State& state) {
  struct Item {
    float from, to, elapsed, duration;
    Ease ease;
    std::function<void(float)> set;
  };
  std::vector<float> values(kTweens);
  std::vector<Item> items;
  items.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[i];
    items.push_back({0, 100, 0, 2, Easing::FromCode(i % 36), [v](float x) { *v = x; }});
  }
  for (auto _ : state) {
    for (Item& it : items) {
      it.elapsed += kFrame;
      it.set(it.from + (it.to - it.from) * Easing::Evaluate(it.ease, Yoyo(it.elapsed, it.duration)));
    }
  }
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * kTweens);
}

// The same easing, writing each result into a transform's local position as
// the move tweens do.
void BM_PlainEaseLoop5000Transforms(benchmark::State& state) {
  bench::TempEngine engine;
  GameObject* root = GameObject::Create("Root");
  struct Item {
    Transform* transform;
    Vector3 from, to;
    float elapsed, duration;
    Ease ease;
  };
  std::vector<Item> items;
  for (int i = 0; i < kTweens; ++i) {
    Transform* t = GameObject::Create("T", root->transform())->transform();
    items.push_back({t, t->localPosition(), {10, 5, 0}, 0, 2, Easing::FromCode(i % 36)});
  }
  for (auto _ : state) {
    for (Item& it : items) {
      it.elapsed += kFrame;
      float k = Easing::Evaluate(it.ease, Yoyo(it.elapsed, it.duration));
      it.transform->set_localPosition(it.from + (it.to - it.from) * k);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}

BENCHMARK(BM_TweenManager5000Transforms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenManager5000Values)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEaseLoop5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEaseLoop5000Transforms)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    // Each tween benchmark against the plain loop that writes what it writes.
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_TweenManager5000Transforms", "BM_PlainEaseLoop5000Transforms"},
        {"BM_TweenManager5000Values", "BM_PlainEaseLoop5000"},
    };
    for (auto [name, baseline] : pairs) {
      double rate = r.rate(name), plain = r.rate(baseline);
      if (rate > 0 && plain > 0)
        std::printf("%s: %.0f tween updates/s (%.1f us per frame); plain loop %.0f/s; plain/tweens = %.1fx\n", name,
                    rate, kTweens / rate * 1e6, plain, plain / rate);
    }
  });
}
