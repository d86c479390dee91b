// A seeded mutation loop over every fuzz target, in every build: a few seconds
// per parser, the same inputs on every run. The libFuzzer drivers (with clang)
// search wider; this one keeps the parsers honest where clang is missing.

#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <random>

namespace fuzz_targets {
// Test output names the target rather than dumping its bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace fuzz_targets

namespace {

using fuzz_targets::Target;

// Pieces that break lengths, ids, numbers and nesting in interesting ways.
const int32_t kInterestingInts[] = {0, -1, 1, 0x7F, 0x80, 0xFF, 0x7FFFFFFF, INT32_MIN, 0x10000, -4, 2, 3};
// Whole tokens get past a JSON lexer more often than random bytes. 1e40 fits a double but not a
// float, 18446744073709551616 is 2^64, one more than a uint64 holds, and NaN is not JSON at all.
const char* const kTokens[] = {"[",
                               "]",
                               "{",
                               "}",
                               "\"",
                               ":",
                               ",",
                               "null",
                               "true",
                               "1e40",
                               "-1e40",
                               "0.5",
                               "\"a\"",
                               "[[[[",
                               "{\"a\":",
                               "NaN",
                               "\"type\"",
                               "\"value\"",
                               "\"children\"",
                               "\"components\"",
                               "\"name\"",
                               "18446744073709551616"};

// Applies one to four edits to its own copy of a seed. Every choice comes from rng, so adding,
// removing or reordering a draw changes all inputs that follow.
std::string Mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    // An earlier edit may have emptied the string; it is refilled because the position below is
    // taken modulo the size.
    if (s.empty()) s = seeds[rng() % seeds.size()];
    if (s.empty()) return s;
    size_t at = rng() % s.size();
    switch (rng() % 9) {
      case 0: s[at] = static_cast<char>(s[at] ^ static_cast<char>(1u << (rng() % 8))); break;
      case 1: s[at] = static_cast<char>(rng() % 256); break;
      case 2: {
        int32_t v = kInterestingInts[rng() % std::size(kInterestingInts)];
        // Overwrites in little-endian order and stops at the end: two bytes before it, only the
        // low half of the value is written.
        for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        break;
      }
      // Cuts the tail off. Position 0 leaves nothing, and if this was the last edit the target
      // gets an empty input.
      case 3: s.resize(at); break;
      case 4: s.erase(at, 1 + rng() % 16); break;
      case 5: {
        std::string span = s.substr(at, 1 + rng() % 32);
        s.insert(rng() % s.size(), span);
        break;
      }
      case 6: s.insert(at, kTokens[rng() % std::size(kTokens)]); break;
      case 7: {  // splice another seed in
        const std::string& other = seeds[rng() % seeds.size()];
        if (!other.empty()) s = s.substr(0, at) + other.substr(rng() % other.size());
        break;
      }
      default: {  // repeat a span many times
        std::string span = s.substr(at, 1 + rng() % 8);
        std::string run;
        // From 2 to 201 copies of up to 8 bytes, so one edit adds at most 1608 bytes; repeating an
        // opening bracket this way builds deep nesting.
        for (int i = 0, n = 2 + static_cast<int>(rng() % 200); i < n; ++i) run += span;
        s.insert(at, run);
        break;
      }
    }
  }
  if (s.size() > (1u << 20)) s.resize(1u << 20);
  return s;
}

class FuzzTargetsTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzTargetsTest, MutatedInputsAreAcceptedOrRefusedWithoutAFault) {
  const Target& target = GetParam();
  std::vector<std::string> seeds = fuzz_targets::AllSeeds(target);
  ASSERT_FALSE(seeds.empty());
  // Seeds run unchanged first, so a fault already known from a kept file shows up as that seed and
  // not as a chance mutation.
  for (const std::string& seed : seeds) ASSERT_NO_THROW(target.run(seed)) << "seed of " << target.name;

  std::mt19937 rng(417);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0;
  // The clock is read between runs only. Seeds are taken in turn: with three of them, runs 0 to 3
  // start from seeds 0, 1, 2 and 0.
  for (; runs < 200000 && std::chrono::steady_clock::now() < deadline; ++runs) {
    std::string input = Mutate(seeds[runs % seeds.size()], seeds, rng);
    try {
      target.run(input);
    } catch (const std::exception& e) {
      // Holds the mutated bytes exactly; placed in the target's seed folder, they are replayed by
      // AllSeeds on later runs.
      std::string keep = std::string(TEST_BINARY_DIR) + "/fuzz-" + target.name + "-failure.bin";
      std::ofstream(keep, std::ios::binary) << input;
      FAIL() << target.name << " threw on mutation " << runs << " (kept in " << keep << "): " << e.what();
    }
  }
  // Within the 3 seconds this demands under about 30 ms per run on average, so a target that
  // became very slow fails here.
  EXPECT_GT(runs, 100);
}

INSTANTIATE_TEST_SUITE_P(Parsers, FuzzTargetsTest, ::testing::ValuesIn(fuzz_targets::Targets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
