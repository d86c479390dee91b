/*
 * Builds value trees in memory, writes them with Writer::Write and compares the bytes with
 * fixtures or with streams spelled out through StreamBuilder. Where no exact layout is given, the
 * bytes go back through Reader::Read and the result is compared with the original tree. The exact
 * comparisons pin down record order, object id numbering and the dictionary counters, so a change
 * to the order in which the writer hands out ids breaks them even if the output still reads
 * correctly. The last test checks which values are refused with a FormatError.
 */
#include "engine/core/FileUtil.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/ValueTraits.h"
#include "engine/nrbf/Writer.h"
#include "tests/engine/nrbf/StreamBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace engine::nrbf;
using nrbf_test::StreamBuilder;

namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The loop variable must be unsigned: as a signed char, a byte such as 0xAB would be negative
  // and c >> 4 would index before the digits. Here it gives "AB ".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

// Compares streams as hex so a failure shows where they part.
void ExpectSameBytes(std::string_view actual, std::string_view expected) { EXPECT_EQ(Hex(actual), Hex(expected)); }

std::shared_ptr<DictionaryValue> Root(std::initializer_list<std::pair<Value, Value>> entries) {
  // Without arguments, Make declares string keys and object values, so entries of mixed value
  // types fit. Set is called in list order, which fixes both the order of the pairs and the
  // Version count that ends up in the stream.
  auto d = DictionaryValue::Make();
  for (const auto& [k, v] : entries) d->entries.Set(k, v);
  return d;
}

TEST(NrbfWriterTest, WritesTheDefaultFileInTheReferenceLayout) {
  // The C++ type of each literal picks the stored type: int32_t{1} becomes an Int32 and 0.5f a
  // Single. Writing 0.5 would store a Double and change the bytes.
  auto root = Root({{"PubVersion", "1.0.2"}, {"ResVersion", "25"}, {"MusicOn", int32_t{1}}, {"Volume", 0.5f}});
  ExpectSameBytes(Writer::Write(Value(root)), nrbf_test::LoadFixture("appDefault.hex"));
}

TEST(NrbfWriterTest, WritesTheRetargetFileWithTheSharedComparerReference) {
  engine::nrbf::OrderedDictionary<std::string, bool> downloads{{"a.ab", true}, {"b.ab", true}};
  auto root = Root({{"downloads", Value(ToDictionaryValue(downloads))}});
  ExpectSameBytes(Writer::Write(Value(root)), nrbf_test::LoadFixture("retarget.hex"));
}

TEST(NrbfWriterTest, WritesANeverFilledDictionaryWithoutPairs) {
  // A dictionary that never had an entry has HashSize 0 and leaves out the KeyValuePairs member
  // altogether, unlike the emptied one in the next test.
  std::string expected = StreamBuilder()
                             .Header()
                             .DictionaryRecord(1, "System.String", "System.Object", false)
                             .I32(0)
                             .Ref(2)
                             .I32(0)
                             .ComparerRecord(2, "System.String")
                             .End();
  ExpectSameBytes(Writer::Write(Value(DictionaryValue::Make())), expected);
}

TEST(NrbfWriterTest, WritesAnEmptiedDictionaryWithAnEmptyPairArray) {
  auto d = Root({{"gone", int32_t{1}}});
  // Adding and removing each raise Version, hence the 2 below. HashSize stays at 3 after the
  // removal, so the pairs member is still written and refers to an array of length 0.
  d->entries.Remove(Value("gone"));
  std::string expected = StreamBuilder()
                             .Header()
                             .DictionaryRecord(1, "System.String", "System.Object", true)
                             .I32(2)
                             .Ref(2)
                             .I32(3)
                             .Ref(3)
                             .ComparerRecord(2, "System.String")
                             .PairArray(3, 0, "System.String", "System.Object")
                             .End();
  ExpectSameBytes(Writer::Write(Value(d)), expected);
}

TEST(NrbfWriterTest, WritesLaterDictionariesOfTheSameTypeByClassId) {
  auto a = ToDictionaryValue(std::map<std::string, bool>{{"x", true}});
  auto b = ToDictionaryValue(std::map<std::string, bool>{{"y", false}});
  // Ids 10 and 12 are used up without a record, because both nested comparers resolve to the
  // shared object 2; that is why the pair arrays get 11 and 13. Dictionary 9 takes its class from
  // 6, and pair -16 takes its class from -14 although it lies in another array. The U8(1) after
  // "x" is the raw value true, while the other U8(1) calls open a record that refers to known
  // class metadata.
  auto root = Root({{"a", Value(a)}, {"b", Value(b)}});
  // root 1, comparer 2, pairs 3, pair -4 "a" 5 -> dict 6, pair -7 "b" 8 -> dict 9;
  // dict 6: comparer request uses 10, pairs 11; dict 9: comparer 12, pairs 13.
  std::string expected = StreamBuilder()
                             .Header()
                             .DictionaryRecord(1, "System.String", "System.Object", true)
                             .I32(2)
                             .Ref(2)
                             .I32(3)
                             .Ref(3)
                             .ComparerRecord(2, "System.String")
                             .PairArray(3, 2, "System.String", "System.Object")
                             .PairRecord(-4, "System.String", "System.Object", 1, 2)
                             .String(5, "a")
                             .Ref(6)
                             .U8(1)
                             .I32(-7)
                             .I32(-4)
                             .String(8, "b")
                             .Ref(9)
                             .DictionaryRecord(6, "System.String", "System.Boolean", true)
                             .I32(1)
                             .Ref(2)
                             .I32(3)
                             .Ref(11)
                             .U8(1)
                             .I32(9)
                             .I32(6)
                             .I32(1)
                             .Ref(2)
                             .I32(3)
                             .Ref(13)
                             .PairArray(11, 1, "System.String", "System.Boolean")
                             .PairRecord(-14, "System.String", "System.Boolean", 1, 0, 1)
                             .String(15, "x")
                             .U8(1)
                             .PairArray(13, 1, "System.String", "System.Boolean")
                             .U8(1)
                             .I32(-16)
                             .I32(-14)
                             .String(17, "y")
                             .U8(0)
                             .End();
  ExpectSameBytes(Writer::Write(Value(root)), expected);
  // Reading the handwritten stream back ties the expected ids to the reader as well, so a mistake
  // made in both the writer and this list would still show.
  EXPECT_EQ(Reader::Read(expected), Value(root));
}

TEST(NrbfWriterTest, WritesASharedNestedDictionaryOnceAndReferencesIt) {
  auto shared = ToDictionaryValue(std::map<std::string, int32_t>{{"n", 3}});
  auto root = Root({{"first", Value(shared)}, {"second", Value(shared)}});
  std::string bytes = Writer::Write(Value(root));
  Value back = Reader::Read(bytes);
  const auto& entries = back.AsDictionary()->entries;
  // Compares the nodes themselves. The equality check below would also pass if the dictionary had
  // been written twice and read as two copies.
  EXPECT_EQ(entries.Find(Value("first"))->node(), entries.Find(Value("second"))->node());
  EXPECT_EQ(back, Value(root));
}

TEST(NrbfWriterTest, RoundTripsEveryKindItCanHold) {
  auto nestedInt = ToDictionaryValue(std::map<std::string, int32_t>{{"a", -1}, {"b", 2}});
  auto byNumber = ToDictionaryValue(std::map<int32_t, std::string>{{1, "one"}, {2, "two"}});
  auto array = std::make_shared<ArrayValue>();
  array->items = {Value(int32_t{1}), Value(), Value(), Value("x")};
  // The product of lengths has to match the number of items: 4 here, and 2 * 1 = 2 for the grid.
  array->lengths = {4};
  auto grid = std::make_shared<ArrayValue>();
  grid->record = RecordType::BinaryArray;
  grid->shape = BinaryArrayType::Rectangular;
  grid->lengths = {2, 1};
  grid->elementType = {BinaryType::Primitive, PrimitiveType::Int16, {}, {}};
  grid->items = {Value(int16_t{5}), Value(int16_t{6})};
  auto user = std::make_shared<ObjectValue>();
  user->className = "Game.Save";
  user->library = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
  // Each member carries its declared type next to its value, and the two must agree: the type
  // decides whether the value is written as raw bytes or as a record.
  user->members = {{"level", {BinaryType::Primitive, PrimitiveType::Int32, {}, {}}, Value(int32_t{3})},
                   {"tag", {BinaryType::String, PrimitiveType::None, {}, {}}, Value("t")}};
  // Longer than 127 bytes, so the length prefix needs two bytes: 300 = 2 * 128 + 44 is written as
  // AC 02.
  std::string longText(300, 'z');
  const std::vector<std::pair<std::string, Value>> values{
      {"bool", Value(true)},
      {"byte", Value(uint8_t{200})},
      {"sbyte", Value(int8_t{-100})},
      {"char", Value(Char{U'\U0001F600'})},
      {"int16", Value(int16_t{-300})},
      {"uint16", Value(uint16_t{60000})},
      {"int32", Value(int32_t{-7})},
      {"uint32", Value(uint32_t{4000000000u})},
      {"int64", Value(int64_t{-1} << 50)},
      {"uint64", Value(~uint64_t{0})},
      {"single", Value(-0.25f)},
      {"double", Value(1e300)},
      {"decimal", Value(Decimal{"-0.001"})},
      {"timespan", Value(TimeSpan{-5})},
      {"datetime", Value(DateTime{0x8000000000000001ULL})},
      {"empty string", Value("")},
      {"long string", Value(longText)},
      {"unicode", Value("\xE5\x9C\xB0\xE5\x9B\xBE")},
      {"null", Value()},
      {"nested int", Value(nestedInt)},
      {"by number", Value(byNumber)},
      {"array", Value(array)},
      {"grid", Value(grid)},
      {"user object", Value(user)},
  };
  auto root = DictionaryValue::Make();
  // Mixed kinds share one root so that ids, shared comparers and class metadata are also exercised
  // across neighbouring entries. Fetching them again by key below lets a failure name the kind
  // that was lost.
  for (const auto& [k, v] : values) root->entries.Set(k, v);
  Value back = Reader::Read(Writer::Write(Value(root)));
  for (const auto& [k, v] : values) {
    SCOPED_TRACE(k);
    const Value* got = back.AsDictionary()->entries.Find(Value(k));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, v);
  }
  // The counters are state of their own, which the lookups above don't cover, so they are compared
  // separately.
  EXPECT_EQ(back.AsDictionary()->entries.version(), root->entries.version());
  EXPECT_EQ(back.AsDictionary()->entries.hashSize(), root->entries.hashSize());
}

TEST(NrbfWriterTest, ReadingAndWritingAgainGivesTheSameBytes) {
  for (const char* name : {"appDefault.hex", "retarget.hex"}) {
    SCOPED_TRACE(name);
    std::string stream = nrbf_test::LoadFixture(name);
    // Holds only if reading keeps everything the writer needs, such as entry order, counters,
    // declared types and sharing.
    ExpectSameBytes(Writer::Write(Reader::Read(stream)), stream);
  }
}

TEST(NrbfWriterTest, RefusesWhatTheStreamCannotCarry) {
  // The root must be an object with an id that the header can name, which a bare number or null is
  // not.
  EXPECT_THROW(Writer::Write(Value(int32_t{1})), FormatError);
  EXPECT_THROW(Writer::Write(Value()), FormatError);
  auto wrong = DictionaryValue::Make(Qualified("System.String"), Qualified("System.Boolean"));
  // Set accepts a value that doesn't fit the declared Boolean, and an Int32 key under string keys
  // further down. The declared types are enforced when the dictionary is written.
  wrong->entries.Set(Value("k"), Value(int32_t{1}));
  EXPECT_THROW(Writer::Write(Value(wrong)), FormatError);
  auto badKey = DictionaryValue::Make();
  badKey->entries.Set(Value(int32_t{1}), Value(true));
  EXPECT_THROW(Writer::Write(Value(badKey)), FormatError);
}

}  // namespace
