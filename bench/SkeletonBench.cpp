// 500 animated skeletons of 24 bones updated by the engine's frame loop
// (SkeletonAnimation: track advance, key search, pose, world transforms),
// beside a plain loop doing the same bone maths over flat arrays. Prints
// skeleton updates per second for both and their ratio.

#include "engine/core/GameObject.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::skeleton;

namespace {

constexpr int kSkeletons = 500;
constexpr int kBones = 24;
// Eight keys span the two seconds with seven gaps of about 0.286 s, so the first key lies at 0 and
// the last exactly at kDuration.
constexpr int kKeys = 8;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kDuration = 2.0f;

// A chain of bones, each rotating and moving through kKeys keys.
std::string SkeletonJson() {
  // Starts with the root, which has no parent and no offset. Each later bone names the one before
  // it as parent and sits 1 along x, so the chain is 24 deep.
  std::string bones = R"([{"name": "b0"})";
  std::string lines;
  for (int b = 1; b < kBones; ++b) {
    bones += ",{\"name\": \"b" + std::to_string(b) + "\", \"parent\": \"b" + std::to_string(b - 1) + "\", \"x\": 1}";
  }
  for (int b = 0; b < kBones; ++b) {
    std::string rotate, translate;
    for (int k = 0; k < kKeys; ++k) {
      float t = kDuration * static_cast<float>(k) / (kKeys - 1);
      if (k) rotate += ",", translate += ",";
      // The angles are whole degrees from 0 to 89 that differ by bone and key: bone 2 at key 3
      // gets (111 + 22) % 90 = 43. The plain loop uses the same formulas.
      rotate += "{\"time\": " + std::to_string(t) + ", \"angle\": " + std::to_string((k * 37 + b * 11) % 90) + "}";
      translate += "{\"time\": " + std::to_string(t) + ", \"x\": " + std::to_string(k % 3) + ", \"y\": 0.5}";
    }
    if (b) lines += ",";
    lines += "\"b" + std::to_string(b) + "\": {\"rotate\": [" + rotate + "], \"translate\": [" + translate + "]}";
  }
  return "{\"bones\": " + bones + "], \"animations\": {\"walk\": {\"duration\": " + std::to_string(kDuration) +
         ", \"bones\": {" + lines + "}}}}";
}

void BM_FrameLoop500Skeletons(benchmark::State& state) {
  bench::TempEngine engine;
  auto data = SkeletonData::Parse(SkeletonJson());
  if (!data) return state.SkipWithError("skeleton json");
  for (int i = 0; i < kSkeletons; ++i) {
    auto* anim = GameObject::Create("hero")->AddComponent<SkeletonAnimation>();
    // All 500 skeletons are given the same parsed data; only their animation state differs.
    anim->Initialize(data);
    // Staggers the start by 0.01 s each, so that the skeletons stand between different keys.
    // Number 250 starts at 2.5 s, which in the looping two-second walk is 0.5 s.
    anim->state()->SetAnimation(0, "walk", true)->set_trackTime(0.01f * static_cast<float>(i));
  }
  // One step updates every skeleton, hence 500 items per iteration.
  for (auto _ : state) engine.engine().Step(1, kFrame);
  state.SetItemsProcessed(state.iterations() * kSkeletons);
}

// The same maths without the runtime: per skeleton a time, per bone sorted
// keys, interpolation and a parent-first world transform.
void BM_PlainBoneLoop500(benchmark::State& state) {
  // Rotation and translation share their key times, so one record and one search serve both.
  struct Key {
    float time, angle, x, y;
  };
  // A 2 by 2 matrix, a b over c d, followed by the position x, y.
  struct World {
    float a, b, c, d, x, y;
  };
  std::vector<Key> keys(static_cast<size_t>(kBones) * kKeys);
  for (int b = 0; b < kBones; ++b)
    for (int k = 0; k < kKeys; ++k)
      keys[static_cast<size_t>(b * kKeys + k)] = {kDuration * static_cast<float>(k) / (kKeys - 1),
                                                  static_cast<float>((k * 37 + b * 11) % 90), static_cast<float>(k % 3),
                                                  0.5f};
  std::vector<float> times(kSkeletons);
  for (int i = 0; i < kSkeletons; ++i) times[static_cast<size_t>(i)] = 0.01f * static_cast<float>(i);
  std::vector<World> world(static_cast<size_t>(kSkeletons) * kBones);
  for (auto _ : state) {
    for (int s = 0; s < kSkeletons; ++s) {
      // The stored time keeps growing, and fmod brings it back into the range from 0 to just under
      // 2 s.
      float t = std::fmod(times[static_cast<size_t>(s)] += kFrame, kDuration);
      World* w = &world[static_cast<size_t>(s) * kBones];
      for (int b = 0; b < kBones; ++b) {
        const Key* k = &keys[static_cast<size_t>(b * kKeys)];
        // Finds the last key at or before t. For t = 0.5 that is key 1 at 0.286, and f below
        // becomes (0.5 - 0.286) / 0.286 = 0.75.
        int i = 0;
        while (i + 1 < kKeys && k[i + 1].time <= t) ++i;
        float angle = k[i].angle, x = k[i].x, y = k[i].y;
        // Keeps k[i + 1] inside the bone's eight keys; at the last key the pose is simply held.
        if (i + 1 < kKeys) {
          float f = (t - k[i].time) / (k[i + 1].time - k[i].time);
          // Blended without wrapping: the key angles lie between 0 and 89, so the direct way is
          // always the shorter one.
          angle += (k[i + 1].angle - angle) * f;
          x += (k[i + 1].x - x) * f;
          y += (k[i + 1].y - y) * f;
        }
        // The rest offset that the JSON gives to every bone but the root.
        x += b ? 1.0f : 0.0f;
        // The factor is pi / 180, degrees to radians.
        float rad = angle * 0.017453292f, cs = std::cos(rad), sn = std::sin(rad);
        if (!b) {
          w[b] = {cs, -sn, sn, cs, x, y};
          continue;
        }
        // The parent is the bone before, already computed in this pass, so the bones must be
        // visited in rising order. The new transform is the parent's matrix times the local one.
        const World& p = w[b - 1];
        w[b] = {p.a * cs + p.b * sn,  -p.a * sn + p.b * cs,    p.c * cs + p.d * sn,
                -p.c * sn + p.d * cs, p.a * x + p.b * y + p.x, p.c * x + p.d * y + p.y};
      }
    }
    benchmark::DoNotOptimize(world.data());
  }
  state.SetItemsProcessed(state.iterations() * kSkeletons);
}

BENCHMARK(BM_FrameLoop500Skeletons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBoneLoop500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double ours = r.rate("BM_FrameLoop500Skeletons"), plain = r.rate("BM_PlainBoneLoop500");
    // Needs both rates. A frame holds 500 updates, so 1,000,000 updates per second print as 500 us
    // per frame; the ratio says how many times faster the plain loop is.
    if (ours > 0 && plain > 0)
      std::printf(
          "500 skeletons: %.0f skeleton updates/s (%.0f us per frame); plain loop %.0f/s; plain/runtime = "
          "%.2fx\n",
          ours, kSkeletons / ours * 1e6, plain, plain / ours);
  });
}
