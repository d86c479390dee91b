/*
 * Feeds hand-built and fixture byte streams to Reader::Read and checks the values, type names and
 * counters that come out, or the FormatError that malformed or oversized input must raise.
 * StreamBuilder appends records one after another and End closes the message, so the object ids
 * and the record order are chosen by hand and must agree with each other. OneEntry and EntryValue
 * wrap one value in a small dictionary and take it out again, so a test can vary a single slot.
 * Later tests pass ReadLimits, and two of them read in a child process with a capped address
 * space.
 */
#include "engine/core/FileUtil.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/ValueTraits.h"
#include "engine/nrbf/Writer.h"
#include "tests/engine/nrbf/StreamBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

using namespace engine::nrbf;
using nrbf_test::DictName;
using nrbf_test::PairName;
using nrbf_test::Q;
using nrbf_test::StreamBuilder;

namespace {

// The result refers into v or to the static empty dictionary, so v must outlive it. A value of
// another kind records a test failure but still yields a usable reference, and the caller's later
// checks run without a null dereference.
const DictionaryValue& Dict(const Value& v) {
  static const DictionaryValue empty;
  const DictionaryValue* d = v.AsDictionary();
  EXPECT_NE(d, nullptr) << v;
  return d ? *d : empty;
}

// A Dictionary<string, object> stream with one entry "k" whose value slot
// holds the given bytes (a record of any kind), followed by extra records.
std::string OneEntry(const std::function<void(StreamBuilder&)>& value,
                     const std::function<void(StreamBuilder&)>& after = nullptr) {
  StreamBuilder b;
  // Ids 1 to 3, -4 and 5 are taken here, so records added by the callbacks need other ids. The
  // members follow in order: Version 1, comparer reference 2, HashSize 3, pairs reference 3. Both
  // references point forward to records written below.
  b.Header().DictionaryRecord(1, "System.String", "System.Object", true).I32(1).Ref(2).I32(3).Ref(3);
  b.ComparerRecord(2, "System.String");
  b.PairArray(3, 1, "System.String", "System.Object");
  // The trailing 1 and 2 are the member types String and Object. An Object slot holds a whole
  // record, which is why the value callback can write a null, a string, a reference or a typed
  // primitive here.
  b.PairRecord(-4, "System.String", "System.Object", 1, 2).String(5, "k");
  value(b);
  if (after) after(b);
  return b.End();
}

// Returns a copy because root, which owns the entry, is destroyed on return. A missing entry comes
// back as a null Value, so the recorded failure is what tells it apart from an entry that really
// holds null.
Value EntryValue(const std::string& stream) {
  Value root = Reader::Read(stream);
  const Value* v = Dict(root).entries.Find(Value("k"));
  EXPECT_NE(v, nullptr);
  return v ? *v : Value();
}

TEST(NrbfReaderTest, ReadsTheDefaultFileWithItsValuesCountersAndOrder) {
  Value root = Reader::Read(nrbf_test::LoadFixture("appDefault.hex"));
  const DictionaryValue& d = Dict(root);
  EXPECT_TRUE(d.Is("System.String", "System.Object"));
  EXPECT_EQ(BareName(d.comparer),
            "System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib, "
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]");
  // Both counters are read from the stream. The writer test that sets the same four entries from
  // scratch must reproduce this file byte for byte, so 4 and 7 are also what four insertions have
  // to give.
  EXPECT_EQ(d.entries.version(), 4);
  EXPECT_EQ(d.entries.hashSize(), 7);
  // Copied into a vector so that the comparison also covers the order of the entries.
  std::vector<std::pair<Value, Value>> entries(d.entries.begin(), d.entries.end());
  std::vector<std::pair<Value, Value>> expected{
      {Value("PubVersion"), Value("1.0.2")},
      {Value("ResVersion"), Value("25")},
      {Value("MusicOn"), Value(int32_t{1})},
      {Value("Volume"), Value(0.5f)},
  };
  EXPECT_EQ(entries, expected);
}

TEST(NrbfReaderTest, ReadsTheRetargetFileWithItsNestedStringToBoolDictionary) {
  Value root = Reader::Read(nrbf_test::LoadFixture("retarget.hex"));
  const Value* downloads = Dict(root).entries.Find(Value("downloads"));
  ASSERT_NE(downloads, nullptr);
  auto typed = FromDictionaryValue<std::string, bool>(Dict(*downloads));
  // The conversion can fail, for instance on an entry of another type, so the test must stop here
  // before typed is dereferenced.
  ASSERT_TRUE(typed);
  std::vector<std::pair<std::string, bool>> entries(typed->begin(), typed->end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{{"a.ab", true}, {"b.ab", true}}));
  EXPECT_EQ(Dict(*downloads).entries.version(), 2);
}

TEST(NrbfReaderTest, ReadsEveryPrimitiveKindInAnObjectSlot) {
  struct Case {
    const char* name;
    uint8_t code;
    // The literals in the table become strings up to their first zero byte, so a payload that
    // contains one, such as a Boolean false, can't be given as a plain literal. The numeric cases
    // go through the builder for that reason too.
    std::string bytes;
    Value expected;
  };
  // The type of the argument sets the width: int16_t{-2} gives the two bytes FE FF, while a plain
  // -2 would give four and shift the rest of the stream.
  auto le = [](auto v) { return StreamBuilder().Fixed(v).bytes(); };
  const Case cases[] = {
      {"Boolean", 1, "\x01", Value(true)},
      {"Byte", 2, "\xFE", Value(uint8_t{254})},
      {"Char ASCII", 3, "A", Value(Char{U'A'})},
      {"Char three bytes", 3, "\xE4\xB8\xAD", Value(Char{U'\u4E2D'})},
      {"Decimal", 5, StreamBuilder().Str("12.50").bytes(), Value(Decimal{"12.50"})},
      {"Double", 6, le(2.25), Value(2.25)},
      {"Int16", 7, le(int16_t{-2}), Value(int16_t{-2})},
      {"Int32", 8, le(int32_t{-123456}), Value(int32_t{-123456})},
      {"Int64", 9, le(int64_t{1} << 40), Value(int64_t{1} << 40)},
      {"SByte", 10, "\xFF", Value(int8_t{-1})},
      {"Single", 11, le(1.5f), Value(1.5f)},
      {"TimeSpan", 12, le(int64_t{600000000}), Value(TimeSpan{600000000})},
      {"DateTime", 13, le(uint64_t{0x48D4A4C3E0B3C000}), Value(DateTime{0x48D4A4C3E0B3C000})},
      {"UInt16", 14, le(uint16_t{65535}), Value(uint16_t{65535})},
      {"UInt32", 15, le(uint32_t{4000000000u}), Value(uint32_t{4000000000u})},
      {"UInt64", 16, le(uint64_t{1} << 63), Value(uint64_t{1} << 63)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Record type 8 is a primitive that carries its own type code, which an Object slot needs
    // because its declared type doesn't say how many bytes follow.
    std::string stream = OneEntry([&](StreamBuilder& b) { b.U8(8).U8(c.code).Raw(c.bytes); });
    EXPECT_EQ(EntryValue(stream), c.expected);
  }
}

TEST(NrbfReaderTest, ReadsANullValueAndAStringRecordValue) {
  EXPECT_TRUE(EntryValue(OneEntry([](StreamBuilder& b) { b.U8(10); })).IsNull());
  EXPECT_EQ(EntryValue(OneEntry([](StreamBuilder& b) { b.String(6, "\xE4\xB8\xAD\xE6\x96\x87"); })),
            Value("\xE4\xB8\xAD\xE6\x96\x87"));
}

TEST(NrbfReaderTest, ResolvesAReferenceToAnObjectDefinedLaterInTheStream) {
  // The value refers to object 9, a string written after the whole array.
  std::string stream = OneEntry([](StreamBuilder& b) { b.Ref(9); }, [](StreamBuilder& b) { b.String(9, "late"); });
  EXPECT_EQ(EntryValue(stream), Value("late"));
}

TEST(NrbfReaderTest, ResolvesARootThatIsDefinedAfterTheRecordsItReferences) {
  StreamBuilder b;
  // Names object 5 as the root, although the pair array 3 and its pair come first. The reader
  // can't take the first object as the root, and it has to keep records by id until the dictionary
  // refers to them.
  b.Header(5);
  b.PairArray(3, 1, "System.String", "System.Int32");
  // Here the value's member type is 0, a primitive, with type code 8 for Int32. The 42 is
  // therefore four raw bytes with no record type before it, unlike the values that OneEntry
  // writes.
  b.PairRecord(-4, "System.String", "System.Int32", 1, 0, 8).String(6, "x").I32(42);
  b.DictionaryRecord(5, "System.String", "System.Int32", true).I32(1).Ref(7).I32(3).Ref(3);
  b.ComparerRecord(7, "System.String");
  Value root = Reader::Read(b.End());
  auto typed = FromDictionaryValue<std::string, int32_t>(Dict(root));
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed->Find("x"), 42);
}

TEST(NrbfReaderTest, AnEmptyDictionaryHasNoPairsMemberAndReadsAsEmpty) {
  StreamBuilder b;
  // With false the class declares no KeyValuePairs member, so the values end after HashSize:
  // Version 0, comparer reference 2, HashSize 0. A fourth value here would be taken for the next
  // record.
  b.Header().DictionaryRecord(1, "System.String", "System.Object", false).I32(0).Ref(2).I32(0);
  b.ComparerRecord(2, "System.String");
  Value root = Reader::Read(b.End());
  EXPECT_TRUE(Dict(root).entries.empty());
  EXPECT_EQ(Dict(root).entries.hashSize(), 0);
}

TEST(NrbfReaderTest, AcceptsAnyComparerClassOrNone) {
  struct Case {
    const char* name;
    // Fills the comparer member itself, between Version and HashSize. The after callback writes
    // the record it refers to, which can stand only once the dictionary's own member values are
    // complete.
    std::function<void(StreamBuilder&)> comparerSlot;
    std::function<void(StreamBuilder&)> after;
    std::string expected;
  };
  const Case cases[] = {
      {"ordinal comparer with a member", [](StreamBuilder& b) { b.Ref(2); },
       [](StreamBuilder& b) {
         // One member, _ignoreCase, of member type 0 (primitive) and type code 1 (Boolean). The
         // last zero is its value, false, and must be consumed or the pair array that follows is
         // read from the wrong byte.
         b.U8(4).I32(2).Str("System.OrdinalComparer").I32(1).Str("_ignoreCase").U8(0).U8(1).U8(0);
       },
       "System.OrdinalComparer"},
      {"user comparer in its own library", [](StreamBuilder& b) { b.Ref(2); },
       [](StreamBuilder& b) {
         // The library record gives id 20 its name and comes before the class record, whose last
         // field refers to that id.
         b.U8(12).I32(20).Str("Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
         b.U8(5).I32(2).Str("Game.KeyComparer").I32(0).I32(20);
       },
       "Game.KeyComparer"},
      {"null comparer", [](StreamBuilder& b) { b.U8(10); }, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBuilder b;
    b.Header().DictionaryRecord(1, "System.String", "System.Object", true).I32(1);
    c.comparerSlot(b);
    b.I32(3).Ref(3);
    if (c.after) c.after(b);
    b.PairArray(3, 1, "System.String", "System.Object");
    b.PairRecord(-4, "System.String", "System.Object", 1, 2).String(5, "k").U8(8).U8(8).I32(7);
    Value root = Reader::Read(b.End());
    EXPECT_EQ(Dict(root).comparer, c.expected);
    EXPECT_EQ(*Dict(root).entries.Find(Value("k")), Value(int32_t{7}));
  }
}

TEST(NrbfReaderTest, TakesMemberOrderAndMemberTypesFromTheStream) {
  // HashSize first, Version as an Int64, the pairs declared as plain objects,
  // the pair's members in reverse order with the value typed as an Int16.
  StreamBuilder b;
  b.Header().U8(4).I32(1).Str(DictName("System.String", "System.Int16")).I32(4);
  b.Str("HashSize").Str("KeyValuePairs").Str("Version").Str("Comparer");
  // The four member types come first, 0, 2, 0, 2, and then the extra data of the two primitives
  // alone: 8 (Int32) for HashSize and 9 (Int64) for Version. The Object members have no extra
  // data.
  b.U8(0).U8(2).U8(0).U8(2).U8(8).U8(9);
  // Values follow the declared name order: HashSize 3, pairs reference 3, Version 5 in eight
  // bytes, then a null comparer. A reader that assumed the usual order would take HashSize for
  // Version.
  b.I32(3).Ref(3).Fixed(int64_t{5}).U8(10);
  b.U8(16).I32(3).I32(1);  // ArraySingleObject of one pair
  // Inside the pair the value comes first: types 0 and 1, then code 7 for the Int16. So -9 is read
  // as two raw bytes before the key's string record.
  b.U8(4).I32(-4).Str(PairName("System.String", "System.Int16")).I32(2).Str("value").Str("key").U8(0).U8(1).U8(7);
  b.Fixed(int16_t{-9}).String(5, "n");
  Value root = Reader::Read(b.End());
  EXPECT_EQ(Dict(root).entries.version(), 5);
  EXPECT_EQ(*Dict(root).entries.Find(Value("n")), Value(int16_t{-9}));
}

TEST(NrbfReaderTest, ReadsPairsWithoutMemberTypesFromTheirTypeArguments) {
  // System classes without member types: the pair's Int32 value is raw.
  StreamBuilder b;
  b.Header().U8(2).I32(1).Str(DictName("System.String", "System.Int32")).I32(4);
  b.Str("Version").Str("Comparer").Str("HashSize").Str("KeyValuePairs");
  // Record type 2 lists member names without types, so the dictionary's integers arrive as typed
  // primitive records: 8, 8, then the number. The pairs below use the same record type but store
  // their Int32 raw, and only the type arguments in the pair's class name tell the reader so.
  b.U8(8).U8(8).I32(2).U8(10).U8(8).U8(8).I32(3).Ref(3);
  b.PairArray(3, 2, "System.String", "System.Int32");
  b.U8(2).I32(-4).Str(PairName("System.String", "System.Int32")).I32(2).Str("key").Str("value");
  b.String(5, "a").I32(1);
  // Record type 1 gives a new object id, -6, and takes the class and member names from the pair
  // with id -4, which must already have been read.
  b.U8(1).I32(-6).I32(-4).String(7, "b").I32(2);
  Value root = Reader::Read(b.End());
  auto typed = FromDictionaryValue<std::string, int32_t>(Dict(root));
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed->Find("a"), 1);
  EXPECT_EQ(*typed->Find("b"), 2);
}

TEST(NrbfReaderTest, ReadsUserClassesWithTheirLibraryAndUntypedMembers) {
  StreamBuilder b;
  b.Header().U8(12).I32(2).Str("Game, Version=1.0.0.0");
  // Typed user class with an Int32, a string and a nested user class by value.
  b.U8(5).I32(1).Str("Game.Save").I32(3).Str("level").Str("name").Str("pos");
  // Member types 0, 1 and 4 are primitive, string and user class. Their extra data follows: 8 for
  // Int32, nothing for the string, and class name plus library id for the nested class. The final
  // 2 is the library id of Game.Save itself.
  b.U8(0).U8(1).U8(4).U8(8).Str("Game.Point").I32(2).I32(2);
  b.I32(12).String(3, "hero");
  // Untyped user class written in place: members are records.
  b.U8(3).I32(-4).Str("Game.Point").I32(2).Str("x").Str("y").I32(2);
  b.U8(8).U8(8).I32(3).U8(8).U8(8).I32(4);
  Value root = Reader::Read(b.End());
  const ObjectValue* save = root.AsObject();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->className, "Game.Save");
  EXPECT_EQ(save->library, "Game, Version=1.0.0.0");
  EXPECT_EQ(*save->Find("level"), Value(int32_t{12}));
  EXPECT_EQ(*save->Find("name"), Value("hero"));
  const ObjectValue* pos = save->Find("pos")->AsObject();
  ASSERT_NE(pos, nullptr);
  EXPECT_TRUE(pos->inlined);
  EXPECT_EQ(*pos->Find("y"), Value(int32_t{4}));
}

TEST(NrbfReaderTest, ReadsEachArrayRecordKindWithNullRuns) {
  struct Case {
    const char* name;
    std::function<void(StreamBuilder&)> array;  // as object 2, the root's one member
    std::vector<Value> expected;
    std::vector<int32_t> lengths;
  };
  // Elements are listed flat, with one entry in lengths per dimension. In the offset case the 5
  // after the length 2 is the lower bound; it doesn't move the elements or show up in lengths.
  const Case cases[] = {
      {"single primitive",
       [](StreamBuilder& b) { b.U8(15).I32(2).I32(3).U8(8).I32(1).I32(2).I32(3); },
       {Value(int32_t{1}), Value(int32_t{2}), Value(int32_t{3})},
       {3}},
      {"single object with null runs",
       [](StreamBuilder& b) {
         // The six elements are the byte 7, a run of two nulls (record 13, one-byte count), the
         // string, a single null, and a run of one (record 14, four-byte count): 1 + 2 + 1 + 1 + 1
         // = 6. Each run has to advance the index by its count.
         b.U8(16).I32(2).I32(6).U8(8).U8(2).U8(7).U8(13).U8(2).String(3, "s").U8(10).U8(14).I32(1);
       },
       {Value(uint8_t{7}), Value(), Value(), Value("s"), Value(), Value()},
       {6}},
      {"single string",
       [](StreamBuilder& b) { b.U8(17).I32(2).I32(3).String(3, "a").U8(10).Ref(3); },
       {Value("a"), Value(), Value("a")},
       {3}},
      {"rectangular binary array of doubles",
       [](StreamBuilder& b) {
         // Shape 2 is rectangular, then rank 2 and the lengths 2 and 2, so exactly 2 * 2 = 4
         // doubles follow without record types.
         b.U8(7).I32(2).U8(2).I32(2).I32(2).I32(2).U8(0).U8(6);
         for (double d : {1.0, 2.0, 3.0, 4.0}) b.Fixed(d);
       },
       {Value(1.0), Value(2.0), Value(3.0), Value(4.0)},
       {2, 2}},
      {"offset binary array of strings",
       [](StreamBuilder& b) { b.U8(7).I32(2).U8(3).I32(1).I32(2).I32(5).U8(1).String(3, "x").String(4, "y"); },
       {Value("x"), Value("y")},
       {2}},
      {"jagged array of primitive arrays",
       [](StreamBuilder& b) { b.U8(7).I32(2).U8(1).I32(1).I32(2).U8(7).U8(2).U8(15).I32(3).I32(1).U8(2).U8(9).U8(10); },
       {Value(), Value()},
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBuilder b;
    b.Header().U8(4).I32(1).Str("Holder").I32(1).Str("items").U8(2).Ref(2);
    c.array(b);
    Value root = Reader::Read(b.End());
    const ArrayValue* a = root.AsObject()->Find("items")->AsArray();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->lengths, c.lengths);
    // The jagged case holds an inner array, so its elements are checked one by one and its
    // expected list isn't used.
    if (std::string(c.name).starts_with("jagged")) {
      ASSERT_EQ(a->items.size(), 2u);
      EXPECT_EQ(a->items[0].AsArray()->items, (std::vector<Value>{Value(uint8_t{9})}));
      EXPECT_TRUE(a->items[1].IsNull());
    } else {
      EXPECT_EQ(a->items, c.expected);
    }
  }
}

TEST(NrbfReaderTest, IgnoresBytesAfterTheMessageEnd) {
  std::string stream = nrbf_test::LoadFixture("appDefault.hex");
  Value plain = Reader::Read(stream);
  // The tail begins with a complete second message, so reading on past the first end marker would
  // meet valid records for ids already in use, not just noise.
  std::string longer = stream + nrbf_test::LoadFixture("retarget.hex") + std::string(100, '\xAB');
  EXPECT_EQ(Reader::Read(longer), plain);
}

TEST(NrbfReaderTest, SharesAnObjectReferencedTwice) {
  std::string stream = OneEntry([](StreamBuilder& b) { b.Ref(9); },
                                [](StreamBuilder& b) { b.U8(16).I32(9).I32(2).Ref(10).Ref(10).String(10, "t"); });
  Value v = EntryValue(stream);
  ASSERT_NE(v.AsArray(), nullptr);
  // This compares content, which two separate copies would also satisfy. The writer test for a
  // shared nested dictionary compares the nodes themselves.
  EXPECT_EQ(v.AsArray()->items, (std::vector<Value>{Value("t"), Value("t")}));
}

TEST(NrbfReaderTest, ReportsMalformedInputAsFormatErrors) {
  // The header is one type byte and four 32-bit integers, 1 + 4 * 4 = 17 bytes, so good.substr(17)
  // starts at the first real record. Dropping the last byte removes just the end marker.
  std::string good = nrbf_test::LoadFixture("appDefault.hex");
  struct Case {
    const char* name;
    std::string bytes;
  };
  auto withRoot = [](const std::function<void(StreamBuilder&)>& body) {
    StreamBuilder b;
    b.Header();
    body(b);
    return b.End();
  };
  // Each stream breaks one rule and is otherwise well formed as far as it goes. Lengths and counts
  // near 2^31 must be refused although few bytes follow them. In the overflow case the three
  // lengths multiply to 2^48, whose low 32 bits are zero, so a product kept in 32 bits would look
  // like an empty array.
  const Case cases[] = {
      {"empty", ""},
      {"no header", good.substr(17)},
      {"unknown version", StreamBuilder().U8(0).I32(1).I32(-1).I32(2).I32(0).End()},
      {"no object before the end", StreamBuilder().Header().End()},
      {"no message end", good.substr(0, good.size() - 1)},
      {"unknown record type", withRoot([](StreamBuilder& b) { b.U8(99); })},
      {"remoting record", withRoot([](StreamBuilder& b) { b.U8(21); })},
      {"string length over five bytes",
       withRoot([](StreamBuilder& b) { b.U8(6).I32(1).Raw("\x80\x80\x80\x80\x80\x01"); })},
      {"string longer than the data", withRoot([](StreamBuilder& b) { b.U8(6).I32(1).Raw("\xFF\xFF\xFF\xFF\x07"); })},
      {"negative member count", withRoot([](StreamBuilder& b) { b.U8(4).I32(1).Str("C").I32(-1); })},
      {"absurd member count", withRoot([](StreamBuilder& b) { b.U8(4).I32(1).Str("C").I32(0x7FFFFFFF); })},
      {"invalid member type", withRoot([](StreamBuilder& b) { b.U8(4).I32(1).Str("C").I32(1).Str("m").U8(9); })},
      {"invalid primitive type",
       withRoot([](StreamBuilder& b) { b.U8(4).I32(1).Str("C").I32(1).Str("m").U8(0).U8(4); })},
      {"primitive of type string", withRoot([](StreamBuilder& b) { b.U8(15).I32(1).I32(1).U8(18).U8(0); })},
      {"undefined reference",
       withRoot([](StreamBuilder& b) { b.U8(4).I32(1).Str("C").I32(1).Str("m").U8(2).Ref(77); })},
      {"class id with unknown metadata", withRoot([](StreamBuilder& b) { b.U8(1).I32(1).I32(5); })},
      {"duplicate object id", withRoot([](StreamBuilder& b) { b.String(1, "a").String(1, "b"); })},
      {"reference loop", withRoot([](StreamBuilder& b) {
         // Object 1 refers to 2 and 2 back to 1. Both ids are defined, so this passes the
         // undefined reference check and has to be caught while references are followed.
         b.U8(4).I32(1).Str("C").I32(1).Str("next").U8(2).Ref(2);
         b.U8(4).I32(2).Str("C").I32(1).Str("next").U8(2).Ref(1);
       })},
      {"self reference", withRoot([](StreamBuilder& b) { b.U8(16).I32(1).I32(1).Ref(1); })},
      {"absurd array length",
       withRoot([](StreamBuilder& b) { b.U8(16).I32(1).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF); })},
      {"absurd rank", withRoot([](StreamBuilder& b) { b.U8(7).I32(1).U8(2).I32(1000); })},
      {"array size overflow",
       withRoot([](StreamBuilder& b) { b.U8(7).I32(1).U8(2).I32(3).I32(0x10000).I32(0x10000).I32(0x10000).U8(2); })},
      {"primitive array longer than the data",
       withRoot([](StreamBuilder& b) { b.U8(15).I32(1).I32(1000).U8(8).I32(1); })},
      {"null run past the array end", withRoot([](StreamBuilder& b) { b.U8(16).I32(1).I32(2).U8(13).U8(3); })},
      {"zero null run", withRoot([](StreamBuilder& b) { b.U8(16).I32(1).I32(2).U8(13).U8(0); })},
      {"invalid UTF-8 character", OneEntry([](StreamBuilder& b) { b.U8(8).U8(3).U8(0xFF); })},
      {"null dictionary key", withRoot([](StreamBuilder& b) {
         // The comparer is null too, but an earlier test accepts that, so the error has to come
         // from the key.
         b.DictionaryRecord(1, "System.String", "System.Object", true).I32(1).U8(10).I32(3).Ref(3);
         b.PairArray(3, 1, "System.String", "System.Object");
         b.PairRecord(-4, "System.String", "System.Object", 1, 2).U8(10).U8(10);
       })},
      {"duplicate dictionary key", withRoot([](StreamBuilder& b) {
         b.DictionaryRecord(1, "System.String", "System.Object", true).I32(2).U8(10).I32(3).Ref(3);
         b.PairArray(3, 2, "System.String", "System.Object");
         b.PairRecord(-4, "System.String", "System.Object", 1, 2).String(5, "k").U8(10);
         // The second key is a separate string object, id 7 against 5, with the same text: keys
         // are duplicates by value, not by object id.
         b.U8(1).I32(-6).I32(-4).String(7, "k").U8(10);
       })},
      {"pairs that are not an array", withRoot([](StreamBuilder& b) {
         b.DictionaryRecord(1, "System.String", "System.Object", true).I32(1).U8(10).I32(3).Ref(3).String(3, "x");
       })},
      {"pair that is not a pair", withRoot([](StreamBuilder& b) {
         b.DictionaryRecord(1, "System.String", "System.Object", true).I32(1).U8(10).I32(3).Ref(3);
         b.U8(16).I32(3).I32(1).String(4, "x");
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An exception of an unrelated type, such as std::bad_alloc, fails the case just as a normal
    // return does.
    EXPECT_THROW(Reader::Read(c.bytes), FormatError);
  }
}

TEST(NrbfReaderTest, EveryTruncationOfAValidFileIsAnError) {
  for (const char* name : {"appDefault.hex", "retarget.hex"}) {
    std::string stream = nrbf_test::LoadFixture(name);
    // Stops one short of the full size because the whole stream is valid; n = 0 is the empty
    // input.
    for (size_t n = 0; n < stream.size(); ++n) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(n));
      EXPECT_THROW(Reader::Read(std::string_view(stream).substr(0, n)), FormatError);
    }
  }
}

TEST(NrbfReaderTest, EnforcesItsDepthAndValueLimits) {
  // Inline records nested 100 deep.
  StreamBuilder deep;
  deep.Header();
  // Each Box stands in the member slot of the one before, so 100 records are open before the null
  // below closes the innermost.
  for (int i = 0; i < 100; ++i) deep.U8(4).I32(-(i + 1)).Str("Box").I32(1).Str("inner").U8(2);
  deep.U8(10);
  EXPECT_THROW(Reader::Read(deep.End()), FormatError);

  // A chain of 100 objects, each referencing the next.
  StreamBuilder chain;
  chain.Header();
  // The records lie flat one after another, so reading them nests nothing. The depth arises when
  // references are followed from 1 through to the string 101.
  for (int i = 1; i <= 100; ++i) chain.U8(4).I32(i).Str("Link").I32(1).Str("next").U8(2).Ref(i + 1);
  chain.String(101, "end");
  EXPECT_THROW(Reader::Read(chain.End()), FormatError);

  // A single run record stands for 1000 elements in a handful of bytes, so the limit must count
  // elements and not records. With 999 allowed, the array is one too large.
  std::string nulls = StreamBuilder().Header().U8(16).I32(1).I32(1000).U8(14).I32(1000).End();
  EXPECT_EQ(Reader::Read(nulls).AsArray()->items.size(), 1000u);
  ReadLimits small;
  small.maxValues = 999;
  EXPECT_THROW(Reader::Read(nulls, small), FormatError);
}

TEST(NrbfReaderTest, EveryRecordCountsAgainstTheValueLimitAlsoWithoutMembers) {
  // 200 records of a class without members, each referring to the first's metadata.
  StreamBuilder b;
  b.Header().U8(2).I32(1).Str("Empty").I32(0);
  // The objects 2 to 200 aren't reachable from the root and hold no values. They count because
  // each record makes an object, which costs memory at nine bytes of input apiece.
  for (int i = 2; i <= 200; ++i) b.U8(1).I32(i).I32(1);
  std::string stream = b.End();
  EXPECT_NO_THROW(Reader::Read(stream));
  ReadLimits small;
  small.maxValues = 100;
  EXPECT_THROW(Reader::Read(stream, small), FormatError);
}

// An array of count objects of one class whose name is nameLength long: the
// first defines the class, the others refer to it (nine bytes each).
std::string ManyObjectsOfOneClass(int count, size_t nameLength) {
  StreamBuilder b;
  b.Header().U8(16).I32(1).I32(count);
  b.U8(2).I32(2).Str(std::string(nameLength, 'C')).I32(1).Str(std::string(nameLength, 'm')).U8(10);
  // Ids start at 3, since 1 is the array and 2 the object that defines the class. The elements are
  // written in place, so the loop must add exactly count - 1 of them to fill the array.
  for (int i = 1; i < count; ++i) b.U8(1).I32(i + 2).I32(2).U8(10);
  return b.End();
}

TEST(NrbfReaderTest, ObjectsOfOneClassShareItsNames) {
  Value root = Reader::Read(ManyObjectsOfOneClass(50, 100));
  const auto& items = root.AsArray()->items;
  ASSERT_EQ(items.size(), 50u);
  const ObjectValue* first = items[0].AsObject();
  for (const Value& item : items) {
    const ObjectValue* o = item.AsObject();
    ASSERT_NE(o, nullptr);
    // Compares addresses, not text: equal addresses prove that the objects share one stored name,
    // where equal text would also fit a copy per object.
    EXPECT_EQ(&o->className.str(), &first->className.str());
    EXPECT_EQ(&o->members[0].name.str(), &first->members[0].name.str());
  }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That query sits in
// a nested #if because a preprocessor without __has_feature couldn't parse the call.
#define NRBF_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NRBF_NO_ADDRESS_LIMIT 1
#endif
#endif

// In a child process whose address space may grow by extra bytes: exits 0
// when read returned, 2 on a FormatError, 3 on anything else.
[[noreturn]] void ReadInLimitedChild(size_t extra, const std::function<void()>& read) {
  // The first field of statm is the total virtual size in pages. Adding extra to it keeps memory
  // inherited from the parent, such as the test stream, from using up the allowance.
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  size_t limit = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + extra;
  rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
  try {
    read();
    // _Exit ends the child at once with this code, without running destructors or exit handlers
    // inherited from the test program.
    std::_Exit(0);
  } catch (const FormatError&) {
    std::_Exit(2);
  } catch (...) {
    std::_Exit(3);
  }
}

void ReadWithMemoryLimit(size_t extra, const std::function<void()>& read, int expectedExit) {
#ifdef NRBF_NO_ADDRESS_LIMIT
  // GTEST_SKIP returns from this function alone, which therefore has to be void, and callers
  // should do nothing after calling it.
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit";
#endif
  // The limit is set in the child process that EXPECT_EXIT starts, so it doesn't constrain the
  // tests that follow.
  EXPECT_EXIT(ReadInLimitedChild(extra, read), ::testing::ExitedWithCode(expectedExit), "");
}

TEST(NrbfReaderTest, AMegabyteOfObjectsNamingOneLongClassReadsInLittleMemory) {
  // 1.1 MB of stream; a copy of the 36 KB names per object would need 8 GB.
  std::string stream = ManyObjectsOfOneClass(120000, 36000);
  ReadWithMemoryLimit(
      size_t{512} << 20, [&] { Reader::Read(stream); }, 0);
}

TEST(NrbfReaderTest, RunningOutOfMemoryIsAFormatError) {
  // A null run of 2^31 - 1 elements, within limits raised to allow it.
  std::string stream = StreamBuilder().Header().U8(16).I32(1).I32(INT32_MAX).U8(14).I32(INT32_MAX).End();
  ReadLimits generous;
  // Raised far above 2^31 - 1 so that the value limit doesn't reject the array first. Even one
  // byte per element would need about 2 GiB against 512 MiB, and exit code 2 shows the failed
  // allocation became a FormatError.
  generous.maxValues = size_t{1} << 40;
  ReadWithMemoryLimit(
      size_t{512} << 20, [&] { Reader::Read(stream, generous); }, 2);
}

// A node whose two members are both the node of the level below, depth levels
// down to a leaf: a tree of 2^depth paths held in depth nodes.
Value SharedChain(int depth, int32_t leaf) {
  Value node(leaf);
  for (int i = 0; i < depth; ++i) {
    auto o = std::make_shared<ObjectValue>();
    o->className = "Game.Node";
    MemberType object;
    // Both members hold the same node. At depth 2 the top node reaches the leaf by 2 * 2 = 4 paths
    // with just two nodes allocated.
    o->members = {{"a", object, node}, {"b", object, node}};
    node = Value(o);
  }
  return node;
}

TEST(NrbfReaderTest, ObjectKeysCompareByIdentitySoSharedStructuresCostNoDeepComparison) {
  // Two keys equal in content (2^30 paths each): a deep comparison would not end.
  auto dict = DictionaryValue::Make(Q("System.Object"), Q("System.Object"));
  dict->entries.Set(SharedChain(30, 1), Value(int32_t{1}));
  // A second call builds separate nodes of equal content, so this must add an entry and not
  // overwrite the first. After the round trip the reader, which rejects duplicate keys, has to see
  // two keys as well.
  dict->entries.Set(SharedChain(30, 1), Value(int32_t{2}));
  ASSERT_EQ(dict->entries.size(), 2u);
  Value read = Reader::Read(Writer::Write(Value(dict)));
  ASSERT_NE(read.AsDictionary(), nullptr);
  EXPECT_EQ(read.AsDictionary()->entries.size(), 2u);
}

TEST(NrbfReaderTest, ManyObjectKeysOfOneShapeInsertInLinearTime) {
  // Keys of one member each: a hash by member count puts them all in one bucket.
  auto dict = DictionaryValue::Make(Q("System.Object"), Q("System.Int32"));
  for (int32_t i = 0; i < 120000; ++i) {
    auto key = std::make_shared<ObjectValue>();
    key->className = "Game.Key";
    // Class name, member name and member count are the same for each key. Comparing every new key
    // with those before it would take about 120000^2 / 2 = 7.2 billion steps.
    key->members = {{"id", MemberType{BinaryType::Primitive, PrimitiveType::Int32, {}, {}}, Value(i)}};
    dict->entries.Set(Value(key), Value(i));
  }
  Value read = Reader::Read(Writer::Write(Value(dict)));
  ASSERT_NE(read.AsDictionary(), nullptr);
  EXPECT_EQ(read.AsDictionary()->entries.size(), 120000u);
}

TEST(NrbfReaderTest, AStringUsedManyTimesCountsEveryCopyAgainstTheTextLimit) {
  StreamBuilder b;
  b.Header().U8(16).I32(1).I32(1000).String(2, std::string(1000, 's'));
  for (int i = 1; i < 1000; ++i) b.Ref(2);
  std::string stream = b.End();
  EXPECT_EQ(Reader::Read(stream).AsArray()->items.size(), 1000u);
  ReadLimits small;
  // The string is stored once and referred to 999 times, so about 6 KB of input stands for 1000 *
  // 1000 = 1000000 bytes of text. The limit is set one byte below that.
  small.maxTextBytes = 999999;
  EXPECT_THROW(Reader::Read(stream, small), FormatError);
}

}  // namespace
