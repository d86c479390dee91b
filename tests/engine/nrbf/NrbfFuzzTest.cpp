#include "engine/core/FileUtil.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/ValueTraits.h"
#include "engine/nrbf/Writer.h"
#include "tests/engine/nrbf/StreamBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace engine::nrbf;

namespace {

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (const char* name : {"appDefault.hex", "retarget.hex"}) seeds.push_back(nrbf_test::LoadFixture(name));
  auto root = DictionaryValue::Make();
  root->entries.Set(Value("n"), Value(int32_t{5}));
  root->entries.Set(Value("s"), Value("text"));
  root->entries.Set(Value("d"), Value(ToDictionaryValue(std::map<std::string, bool>{{"x", true}, {"y", false}})));
  root->entries.Set(Value("e"), Value(ToDictionaryValue(std::map<std::string, bool>{})));
  auto array = std::make_shared<ArrayValue>();
  array->items = {Value(), Value(), Value("z"), Value(int64_t{9})};
  array->lengths = {4};
  root->entries.Set(Value("a"), Value(array));
  seeds.push_back(Writer::Write(Value(root)));
  return seeds;
}

// Values that break length and id fields in interesting ways.
const int32_t kInterestingInts[] = {0, -1, 1, 0x7F, 0x80, 0xFF, 0x7FFFFFFF, INT32_MIN, 0x10000, -4, 2, 3};

std::string Mutate(std::string s, std::mt19937& rng) {
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    size_t at = rng() % s.size();
    switch (rng() % 6) {
      case 0:  // flip bits of one byte
        s[at] = static_cast<char>(s[at] ^ static_cast<char>(1u << (rng() % 8)));
        break;
      case 1:  // any byte value, record types included
        s[at] = static_cast<char>(rng() % 256);
        break;
      case 2: {  // an interesting 32-bit value over whatever was there
        int32_t v = kInterestingInts[rng() % std::size(kInterestingInts)];
        for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        break;
      }
      case 3:  // cut
        s.resize(at);
        break;
      case 4:  // drop a span
        s.erase(at, 1 + rng() % 16);
        break;
      default: {  // duplicate a span elsewhere
        size_t len = 1 + rng() % 32;
        std::string span = s.substr(at, len);
        s.insert(rng() % s.size(), span);
        break;
      }
    }
  }
  return s;
}

TEST(NrbfFuzzTest, MutatedStreamsEitherReadOrFailWithAFormatError) {
  std::vector<std::string> seeds = Seeds();
  std::mt19937 rng(417);
  int readable = 0;
  int rejected = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string input = Mutate(seeds[i % seeds.size()], rng);
    try {
      Value v = Reader::Read(input);
      ++readable;
      // Whatever was read can be described, and written when it is writable.
      (void)v.Describe();
      try {
        std::string again = Writer::Write(v);
        EXPECT_EQ(Reader::Read(again), v) << "round trip of mutation " << i;
      } catch (const FormatError&) {
      }
    } catch (const FormatError&) {
      ++rejected;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "mutation " << i << " threw " << e.what();
    }
  }
  // Both outcomes occur, so the loop exercises the reader beyond its first check.
  EXPECT_GT(readable, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
