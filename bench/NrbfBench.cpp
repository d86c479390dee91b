// Load and save of a 10,000-entry data file dictionary (integers, floats,
// strings and some nested string-to-bool dictionaries) in the binary object
// stream format, beside the same data as JSON through nlohmann::json in the
// same run. Prints entries per second and the ratios.

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/ValueTraits.h"
#include "engine/nrbf/Writer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <map>

using namespace engine::nrbf;

namespace {

// Counts top-level keys only. The ten booleans inside a nested dictionary add to the work but not
// to this number, so the printed rates are per top-level entry.
constexpr int kEntries = 10000;

// Sums over every call of a benchmark function, including the short runs the library makes while
// it settles on an iteration count. Rate() is therefore total entries over total seconds, and 0
// for a benchmark that never ran.
struct Timing {
  double seconds = 0;
  int64_t entries = 0;
  double Rate() const { return seconds > 0 ? entries / seconds : 0; }
};

Timing g_nrbfSave, g_nrbfLoad, g_jsonSave, g_jsonLoad;

Value MakeDictionary() {
  auto root = DictionaryValue::Make();
  for (int i = 0; i < kEntries; ++i) {
    std::string key = "key" + std::to_string(i);
    switch (i % 4) {
      case 0: root->entries.Set(Value(key), Value(int32_t{i})); break;
      case 1: root->entries.Set(Value(key), Value(i * 0.5f)); break;
      case 2: root->entries.Set(Value(key), Value("value of entry " + std::to_string(i))); break;
      default:
        // Since 100 is a multiple of 4, i % 100 == 3 falls wholly inside this branch: 3, 103, 203
        // and so on give 100 nested dictionaries, and the other 2,400 keys here get negative
        // integers, such as -7 for key7.
        if (i % 100 == 3) {
          std::map<std::string, bool> nested;
          for (int j = 0; j < 10; ++j) nested["bundle" + std::to_string(j) + ".ab"] = true;
          root->entries.Set(Value(key), Value(ToDictionaryValue(nested)));
        } else {
          root->entries.Set(Value(key), Value(int32_t{-i}));
        }
    }
  }
  return Value(root);
}

// Recurses into nested dictionaries. Keys are dereferenced without a test, so each one has to be a
// string, as MakeDictionary's are; a value of a type not tried here becomes JSON null.
nlohmann::json ToJson(const Value& v) {
  if (const auto* d = v.AsDictionary()) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, x] : d->entries) j[*k.AsString()] = ToJson(x);
    return j;
  }
  if (const auto* s = v.AsString()) return *s;
  if (const auto* i = v.As<int32_t>()) return *i;
  if (const auto* f = v.As<float>()) return *f;
  if (const auto* b = v.As<bool>()) return *b;
  return nullptr;
}

// Keeps its own clock beside the library's, because main needs the sums for its ratios after the
// run. Only body() lies between the two clock readings.
template <class F>
void Measure(benchmark::State& state, Timing& timing, F&& body) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.entries += kEntries;
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// Built on first use and then shared; Stream() and Json() both derive from it, so the two formats
// carry the same entries.
const Value& Data() {
  static const Value data = MakeDictionary();
  return data;
}
const std::string& Stream() {
  static const std::string bytes = Writer::Write(Data());
  return bytes;
}
const std::string& Json() {
  static const std::string text = ToJson(Data()).dump();
  return text;
}

void BM_NrbfSave(benchmark::State& state) {
  Measure(state, g_nrbfSave, [] { benchmark::DoNotOptimize(Writer::Write(Data())); });
}
void BM_NrbfLoad(benchmark::State& state) {
  Measure(state, g_nrbfLoad, [] { benchmark::DoNotOptimize(Reader::Read(Stream())); });
}
void BM_JsonSave(benchmark::State& state) {
  // Converted before the timed loop, so that only dump() is measured.
  nlohmann::json j = ToJson(Data());
  Measure(state, g_jsonSave, [&] { benchmark::DoNotOptimize(j.dump()); });
}
void BM_JsonLoad(benchmark::State& state) {
  Measure(state, g_jsonLoad, [] { benchmark::DoNotOptimize(nlohmann::json::parse(Json())); });
}

}  // namespace

BENCHMARK(BM_NrbfSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NrbfLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoad)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Printing the sizes also builds Data(), Stream() and Json() before any benchmark starts.
  // Without it, the first timed body to touch one of them would include its construction.
  std::printf("stream: %zu bytes, json: %zu bytes, %d entries\n", Stream().size(), Json().size(), kEntries);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto line = [](const char* what, const Timing& ours, const Timing& json) {
    // A benchmark left out by a filter has rate 0; its line is skipped, which also avoids a
    // division by zero.
    if (ours.Rate() > 0 && json.Rate() > 0) {
      std::printf("%s: %.0f entries/s, json %.0f entries/s, ratio %.2f\n", what, ours.Rate(), json.Rate(),
                  ours.Rate() / json.Rate());
    }
  };
  line("save", g_nrbfSave, g_jsonSave);
  line("load", g_nrbfLoad, g_jsonLoad);
  return 0;
}
