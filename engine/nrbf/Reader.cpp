/*
 * Decodes a record stream in two passes. Parser walks the bytes once and stores the object records
 * flat in a vector, with members and elements kept as in-place values or object ids, and an index
 * from id to position. Builder then counts how often records mention each id and recurses from the
 * root, handing out the same node where an id is used again. Run has to finish before a Builder is
 * made, because the Builder resolves ids against a vector that must no longer grow. Building moves
 * text out of records, so one parse serves one build.
 */
#include "engine/nrbf/Reader.h"

#include "engine/nrbf/ByteReader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace engine::nrbf {

namespace {

// Compared with the result of GenericDefinition, so neither constant carries type arguments or an
// assembly.
constexpr std::string_view kDictionaryDefinition = "System.Collections.Generic.Dictionary`2";
constexpr std::string_view kKeyValuePairDefinition = "System.Collections.Generic.KeyValuePair`2";

// Shared by every record of the class (class-id records refer to it), and its
// names by every object built from them.
struct ClassInfo {
  SharedString name;
  // False for classes whose record carries a library id; libraryId has a meaning only then.
  bool system = true;
  int32_t libraryId = 0;
  bool typed = false;
  std::vector<SharedString> memberNames;
  std::vector<MemberType> memberTypes;  // one per member, also for untyped records (inferred)
  // Decided once per class, not per object: the name may be long.
  bool dictionary = false;
};

// A generic dictionary's class: Dictionary`2 with its two type arguments and
// the members "Version" and "HashSize".
bool IsDictionaryClass(const ClassInfo& info) {
  // BuildDictionary relies on these checks: it indexes both type arguments and dereferences the
  // "Version" and "HashSize" members without testing them again.
  if (GenericDefinition(info.name.str()) != kDictionaryDefinition || GenericArguments(info.name.str()).size() != 2)
    return false;
  auto has = [&](std::string_view n) {
    for (const auto& m : info.memberNames) {
      if (m == n) return true;
    }
    return false;
  };
  return has("Version") && has("HashSize");
}

// A member or element as read: a primitive or null in place, or an object id.
struct RawValue {
  bool reference = false;
  // Meaningful only when reference is set. A default RawValue stands for null, which is how null
  // runs are filled in.
  int32_t id = 0;
  Value value;
};

struct Record {
  enum class Kind : uint8_t { Class, String, Array };
  Kind kind = Kind::Class;
  // True when the record was read in the place of a member or element, false at the top level of
  // the stream.
  bool inlined = false;
  std::shared_ptr<const ClassInfo> info;  // Class
  std::string text;                       // String
  std::unique_ptr<ArrayValue> array;      // Array: the header, items still empty
  std::vector<RawValue> values;           // members or elements
  // Second pass: how often the record is used, whether it is built, and the
  // built value when it is used more than once.
  uint32_t refs = 0;
  // Holds Builder's kNew, kBuilding or kDone; the initial 0 is kNew.
  uint8_t state = 0;
  Value memo;
};

// Records that define an object with an id: classes, strings, arrays.
bool IsObjectRecord(RecordType type) {
  switch (type) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryObjectString:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString: return true;
    default: return false;
  }
}

// First pass: the records of the stream, by object id.
class Parser {
 public:
  Parser(std::string_view bytes, const ReadLimits& limits) : in_(bytes), limits_(limits) {}

  void Run() {
    if (in_.remaining() == 0) throw FormatError("empty stream");
    // A record takes a dozen bytes or more; reserving (within reason) avoids regrowth.
    size_t expected = std::min(in_.remaining() / 16, size_t{1} << 16);
    // The cap of 65536 is reached at 1 MiB of input (1048576 / 16); beyond that the containers
    // grow as records arrive.
    records.reserve(expected);
    index.reserve(expected);
    if (in_.U8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
      throw FormatError("missing serialization header");
    }
    rootId = in_.I32();
    in_.I32();  // header id
    int32_t major = in_.I32();
    int32_t minor = in_.I32();
    if (major != 1 || minor != 0) {
      throw FormatError("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    }
    for (;;) {
      // Taken before the type byte is consumed, so the error names the position of the record
      // itself.
      size_t at = in_.offset();
      auto type = static_cast<RecordType>(in_.U8());
      switch (type) {
        case RecordType::MessageEnd: return;
        case RecordType::BinaryLibrary: ReadLibrary(); break;
        default:
          if (IsObjectRecord(type)) {
            int32_t id = ReadRecord(type, 0, false);
            // Taken from the return value, not from records[0]: a record is stored after its
            // inline children. Object 1 holding inline string 2 gives the order 2, 1, yet firstId
            // is 1. Being optional, it also works for an object whose id is 0.
            if (!firstId) firstId = id;
            break;
          }
          throw FormatError("unexpected record type " + std::to_string(static_cast<int>(type)) + " at offset " +
                            std::to_string(at));
      }
    }
  }

  int32_t rootId = 0;
  std::optional<int32_t> firstId;
  std::vector<Record> records;
  std::unordered_map<int32_t, uint32_t> index;  // object id -> position in records
  std::unordered_map<int32_t, SharedString> libraries;

 private:
  void Count(size_t n) {
    // Subtracting keeps the test free of overflow, and it cannot wrap because values_ stays at or
    // below maxValues. With a limit of 10 and 8 counted, n = 3 fails since 3 > 2.
    if (n > limits_.maxValues - values_) throw FormatError("too many values");
    values_ += n;
  }

  void ReadLibrary() {
    int32_t id = in_.I32();
    // A later library record with the same id replaces the earlier name.
    libraries[id] = in_.String();
  }

  SharedString LibraryName(int32_t id) const {
    // Searches the libraries read so far; an unknown id gives an empty name, not an error.
    auto it = libraries.find(id);
    return it == libraries.end() ? SharedString() : it->second;
  }

  PrimitiveType ReadPrimitiveType() {
    uint8_t code = in_.U8();
    // Checked where the type is declared, so a bad code fails even for an array with no elements,
    // which never reaches ReadPrimitive.
    if (!IsValuePrimitive(code)) in_.Fail("invalid primitive type " + std::to_string(code));
    return static_cast<PrimitiveType>(code);
  }

  // Consumes exactly the bytes of one value, with no type byte in front. Widths differ: a char is
  // UTF-8 and a decimal is stored as text, while time spans and dates are kept as their raw 64
  // bits.
  Value ReadPrimitive(PrimitiveType type) {
    switch (type) {
      case PrimitiveType::Boolean: return Value(in_.U8() != 0);
      case PrimitiveType::Byte: return Value(in_.U8());
      case PrimitiveType::SByte: return Value(in_.Fixed<int8_t>());
      case PrimitiveType::Char: return Value(Char{in_.Utf8Char()});
      case PrimitiveType::Decimal: return Value(Decimal{in_.String()});
      case PrimitiveType::Double: return Value(in_.Fixed<double>());
      case PrimitiveType::Int16: return Value(in_.Fixed<int16_t>());
      case PrimitiveType::Int32: return Value(in_.Fixed<int32_t>());
      case PrimitiveType::Int64: return Value(in_.Fixed<int64_t>());
      case PrimitiveType::Single: return Value(in_.Fixed<float>());
      case PrimitiveType::TimeSpan: return Value(TimeSpan{in_.Fixed<int64_t>()});
      case PrimitiveType::DateTime: return Value(DateTime{in_.Fixed<uint64_t>()});
      case PrimitiveType::UInt16: return Value(in_.Fixed<uint16_t>());
      case PrimitiveType::UInt32: return Value(in_.Fixed<uint32_t>());
      case PrimitiveType::UInt64: return Value(in_.Fixed<uint64_t>());
      default: in_.Fail("invalid primitive type " + std::to_string(static_cast<int>(type)));
    }
  }

  int32_t ReadCount(const char* what) {
    int32_t n = in_.I32();
    // Callers convert the count to size_t, where -1 would turn into an enormous length.
    if (n < 0) in_.Fail(std::string("negative ") + what);
    return n;
  }

  // How much follows depends on the kind: a primitive code, a class name, a class name with a
  // library id, or nothing. Reading too much or too little here would misalign everything after
  // it.
  MemberType ReadAdditionalInfo(BinaryType type) {
    MemberType mt;
    mt.binaryType = type;
    switch (type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: mt.primitive = ReadPrimitiveType(); break;
      case BinaryType::SystemClass: mt.className = in_.String(); break;
      case BinaryType::Class:
        mt.className = in_.String();
        mt.library = LibraryName(in_.I32());
        break;
      default: break;
    }
    return mt;
  }

  BinaryType ReadBinaryType() {
    uint8_t b = in_.U8();
    if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray)) in_.Fail("invalid member type " + std::to_string(b));
    return static_cast<BinaryType>(b);
  }

  // Member types of a record without type information: a key/value pair's
  // members follow its type arguments, anything else is read as records.
  static void InferMemberTypes(ClassInfo& info) {
    std::vector<std::string> args;
    if (GenericDefinition(info.name.str()) == kKeyValuePairDefinition) args = GenericArguments(info.name.str());
    for (const auto& name : info.memberNames) {
      MemberType mt;
      if (args.size() == 2 && (name == "key" || name == "value")) {
        // The arguments may be qualified, so the assembly is cut off before the name is looked up.
        // For KeyValuePair`2 with a System.String key, the key becomes String and is still read as
        // a record, while a primitive argument makes ReadMembers take raw bytes.
        std::string_view bare = BareName(args[name == "key" ? 0 : 1]);
        if (auto p = PrimitiveTypeFromName(bare)) {
          mt.binaryType = BinaryType::Primitive;
          mt.primitive = *p;
        } else if (bare == "System.String") {
          mt.binaryType = BinaryType::String;
        }
      }
      // Pushed for each name, recognised or not: ReadMembers loops over memberTypes, and the other
      // code pairs types and names by index.
      info.memberTypes.push_back(mt);
    }
  }

  // Reads the part common to all class records that define their members. Member types and the
  // library id follow in the stream and are left to ReadRecord, which is why the result is not
  // const.
  std::shared_ptr<ClassInfo> ReadClassInfo(int32_t* id) {
    auto info = std::make_shared<ClassInfo>();
    *id = in_.I32();
    info->name = in_.String();
    int32_t count = ReadCount("member count");
    // A name takes at least its length prefix, so a larger count cannot be genuine. Testing before
    // reserve stops a short stream from requesting a huge allocation.
    if (static_cast<size_t>(count) > in_.remaining()) in_.Fail("member count larger than the data left");
    // Covers the member values of the defining object as well; ReadRecord counts members again
    // only for class-id records.
    Count(count);
    info->memberNames.reserve(count);
    for (int32_t i = 0; i < count; ++i) info->memberNames.push_back(in_.String());
    return info;
  }

  void ReadMemberTypes(ClassInfo& info) {
    std::vector<BinaryType> kinds;
    kinds.reserve(info.memberNames.size());
    // The stream lists all the kinds first and then all the additional data, so these two loops
    // cannot be merged.
    for (size_t i = 0; i < info.memberNames.size(); ++i) kinds.push_back(ReadBinaryType());
    for (BinaryType k : kinds) info.memberTypes.push_back(ReadAdditionalInfo(k));
    info.typed = true;
  }

  // A member or element given by its own record. A run of nulls is returned as
  // null with *nullRun set when the caller accepts runs (array elements);
  // elsewhere it stands for one null.
  RawValue ReadValue(int depth, uint32_t* nullRun) {
    for (;;) {
      size_t at = in_.offset();
      auto type = static_cast<RecordType>(in_.U8());
      switch (type) {
        // A library record may stand before the value; it is stored and the loop goes on to the
        // next record.
        case RecordType::BinaryLibrary: ReadLibrary(); continue;
        case RecordType::ObjectNull: return {};
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          int64_t n = type == RecordType::ObjectNullMultiple256 ? in_.U8() : in_.I32();
          // Zero has to fail too: ReadElements takes a run of 0 to mean that a single value was
          // returned.
          if (n < 1) in_.Fail("invalid null count");
          if (nullRun) *nullRun = static_cast<uint32_t>(n);
          return {};
        }
        case RecordType::MemberReference: {
          RawValue v;
          // The id is not looked up here, since its object may come later in the stream; Builder's
          // constructor checks it.
          v.reference = true;
          v.id = in_.I32();
          return v;
        }
        case RecordType::MemberPrimitiveTyped: {
          RawValue v;
          v.value = ReadPrimitive(ReadPrimitiveType());
          return v;
        }
        default:
          if (IsObjectRecord(type)) {
            RawValue v;
            v.reference = true;
            // An inline object is stored like any other and replaced by a reference to its id, so
            // the second pass has one path for both.
            v.id = ReadRecord(type, depth + 1, true);
            return v;
          }
          throw FormatError("unexpected record type " + std::to_string(static_cast<int>(type)) +
                            " inside an object at offset " + std::to_string(at));
      }
    }
  }

  // Typed primitives are bare bytes, everything else starts with a record type. Each member adds
  // exactly one value, because no null run is accepted, so values stays parallel to memberNames;
  // Member and BuildObject depend on that.
  void ReadMembers(const ClassInfo& info, Record& rec, int depth) {
    rec.values.reserve(info.memberTypes.size());
    for (const MemberType& mt : info.memberTypes) {
      if (mt.binaryType == BinaryType::Primitive) {
        RawValue v;
        v.value = ReadPrimitive(mt.primitive);
        rec.values.push_back(std::move(v));
      } else {
        rec.values.push_back(ReadValue(depth, nullptr));
      }
    }
  }

  void ReadElements(Record& rec, size_t count, int depth) {
    const MemberType& et = rec.array->elementType;
    // The whole count is charged before anything is allocated, so a null run of a few bytes pays
    // for all the elements it stands for.
    Count(count);
    if (et.binaryType == BinaryType::Primitive) {
      // Every primitive takes at least one byte: a count beyond the data left
      // is malformed, whatever it claims.
      if (count > in_.remaining()) in_.Fail("array longer than the data left");
      rec.values.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        RawValue v;
        v.value = ReadPrimitive(et.primitive);
        rec.values.push_back(std::move(v));
      }
      return;
    }
    // Unlike above, a count beyond the bytes left can be valid, because one null run covers many
    // elements. The remaining size therefore only limits what is reserved up front.
    rec.values.reserve(std::min(count, in_.remaining()));
    while (rec.values.size() < count) {
      uint32_t run = 0;
      RawValue v = ReadValue(depth, &run);
      if (run > 0) {
        // With 10 elements and 7 already read, a run of 3 fits and a run of 4 fails. The resize
        // then appends default values, which are nulls.
        if (run > count - rec.values.size()) in_.Fail("null run longer than the array");
        rec.values.resize(rec.values.size() + run);
      } else {
        rec.values.push_back(std::move(v));
      }
    }
  }

  // Reads the record whose type byte was just read; returns its object id.
  int32_t ReadRecord(RecordType type, int depth, bool inlined) {
    // Top-level records have depth 0, so with a limit of 64 a record may contain 64 further
    // levels. This bounds the recursion through ReadMembers and ReadElements.
    if (depth > limits_.maxDepth) in_.Fail("records nested too deeply");
    // Every record costs memory, also one without members or elements.
    Count(1);
    // Filled as a local and stored at the end, because nested records append to the vector
    // meanwhile and may move its elements.
    Record rec;
    rec.inlined = inlined;
    int32_t id = 0;
    switch (type) {
      case RecordType::ClassWithId: {
        id = in_.I32();
        int32_t metadataId = in_.I32();
        // The metadata id names an earlier object of the same class: either one whose record
        // defined the class, or another class-id record, found through index. Strings and arrays
        // have no info, so their ids are refused.
        if (auto it = classInfos_.find(metadataId); it != classInfos_.end()) {
          rec.info = it->second;
        } else if (auto at = index.find(metadataId); at != index.end() && records[at->second].info) {
          rec.info = records[at->second].info;  // another class-id record
        } else {
          in_.Fail("class record refers to unknown metadata " + std::to_string(metadataId));
        }
        Count(rec.info->memberTypes.size());
        ReadMembers(*rec.info, rec, depth);
        break;
      }
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: {
        auto info = ReadClassInfo(&id);
        bool typed = type == RecordType::SystemClassWithMembersAndTypes || type == RecordType::ClassWithMembersAndTypes;
        if (typed)
          ReadMemberTypes(*info);
        else
          InferMemberTypes(*info);
        info->system = type == RecordType::SystemClassWithMembers || type == RecordType::SystemClassWithMembersAndTypes;
        // The library id sits between the member types and the member values, so it must be read
        // before ReadMembers.
        if (!info->system) info->libraryId = in_.I32();
        info->dictionary = IsDictionaryClass(*info);
        rec.info = info;
        ReadMembers(*info, rec, depth);
        break;
      }
      case RecordType::BinaryObjectString:
        rec.kind = Record::Kind::String;
        id = in_.I32();
        rec.text = in_.String();
        break;
      case RecordType::BinaryArray: {
        rec.kind = Record::Kind::Array;
        rec.array = std::make_unique<ArrayValue>();
        id = in_.I32();
        uint8_t shape = in_.U8();
        if (shape > static_cast<uint8_t>(BinaryArrayType::RectangularOffset)) in_.Fail("invalid array shape");
        rec.array->record = type;
        rec.array->shape = static_cast<BinaryArrayType>(shape);
        int32_t rank = in_.I32();
        if (rank < 1 || rank > 32) in_.Fail("invalid array rank " + std::to_string(rank));
        size_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
          int32_t n = ReadCount("array length");
          rec.array->lengths.push_back(n);
          // Dividing instead of multiplying avoids overflow. With a limit of 1048576, 1024 by 1024
          // passes this test, but 2048 by 1024 fails, as 2048 > 1048576 / 1024. A zero length
          // skips the division and makes the total 0.
          if (n != 0 && total > limits_.maxValues / static_cast<size_t>(n)) in_.Fail("array too large");
          total *= static_cast<size_t>(n);
        }
        bool offset = rec.array->shape == BinaryArrayType::SingleOffset ||
                      rec.array->shape == BinaryArrayType::JaggedOffset ||
                      rec.array->shape == BinaryArrayType::RectangularOffset;
        // The lower bounds follow after all the lengths, one per dimension, and only for the
        // shapes with an offset.
        if (offset) {
          for (int32_t i = 0; i < rank; ++i) rec.array->lowerBounds.push_back(in_.I32());
        }
        rec.array->elementType = ReadAdditionalInfo(ReadBinaryType());
        // Elements of all dimensions are stored as one flat run in stream order; lengths keeps the
        // shape.
        ReadElements(rec, total, depth);
        break;
      }
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        rec.kind = Record::Kind::Array;
        rec.array = std::make_unique<ArrayValue>();
        id = in_.I32();
        int32_t length = ReadCount("array length");
        rec.array->record = type;
        rec.array->lengths.push_back(length);
        // Only the primitive array states its element type in the stream; for the other two the
        // record type implies it.
        if (type == RecordType::ArraySinglePrimitive) {
          rec.array->elementType.binaryType = BinaryType::Primitive;
          rec.array->elementType.primitive = ReadPrimitiveType();
        } else {
          rec.array->elementType.binaryType =
              type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
        }
        ReadElements(rec, static_cast<size_t>(length), depth);
        break;
      }
      default: in_.Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
    }
    // Keyed by the object that defined the class. Class-id records are left out, since the lookup
    // above finds them through index.
    if (rec.info && type != RecordType::ClassWithId) classInfos_[id] = rec.info;
    // The position is the size before the push, so the push has to follow directly. An inline
    // child that repeats its parent's id is caught as well, when the parent is entered.
    if (!index.emplace(id, static_cast<uint32_t>(records.size())).second) {
      in_.Fail("duplicate object id " + std::to_string(id));
    }
    records.push_back(std::move(rec));
    return id;
  }

  ByteReader in_;
  const ReadLimits& limits_;
  size_t values_ = 0;
  std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> classInfos_;
};

// Integers beyond the signed 32-bit range, such as an int64_t of 3000000000, give no value.
// Neither do bool, which std::is_integral would let through, null, text or floating point;
// BuildDictionary then falls back to a plain object.
std::optional<int32_t> IntegerOf(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::optional<int32_t> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
          if (x < static_cast<T>(0) && std::is_unsigned_v<T>) return std::nullopt;
          if (static_cast<int64_t>(x) > INT32_MAX || static_cast<int64_t>(x) < INT32_MIN) return std::nullopt;
          return static_cast<int32_t>(x);
        } else {
          return std::nullopt;
        }
      },
      v.storage());
}

// Second pass: the value tree from the root record.
class Builder {
 public:
  // Counts mentions in all records, including those the root never reaches, so an undefined
  // reference fails even there. Build needs the complete counts to decide whether to move or keep
  // a value.
  Builder(Parser& parsed, const ReadLimits& limits) : p_(parsed), limits_(limits) {
    for (const Record& rec : p_.records) {
      for (const RawValue& v : rec.values) {
        if (!v.reference) continue;
        auto it = p_.index.find(v.id);
        if (it == p_.index.end()) throw FormatError("reference to undefined object " + std::to_string(v.id));
        ++p_.records[it->second].refs;
      }
    }
  }

  Value Root() {
    int32_t id = p_.rootId;
    if (!p_.index.count(id)) {
      if (!p_.firstId) throw FormatError("stream holds no object");
      id = *p_.firstId;
    }
    // The caller's use of the root appears in no record, so it is added here.
    ++Find(id).refs;
    return Build(id, 0);
  }

 private:
  // kNew must stay 0, the initial value of Record::state.
  enum : uint8_t { kNew, kBuilding, kDone };

  // The returned reference stays valid through the recursion because no records are added in this
  // pass.
  Record& Find(int32_t id) {
    auto it = p_.index.find(id);
    if (it == p_.index.end()) throw FormatError("reference to undefined object " + std::to_string(id));
    return p_.records[it->second];
  }

  Value BuildRaw(const RawValue& raw, int depth) { return raw.reference ? Build(raw.id, depth) : raw.value; }

  Value Build(int32_t id, int depth) {
    Record& rec = Find(id);
    if (rec.state == kDone) {
      // Two dictionaries sharing one entries array can lead here: the array is mentioned twice but
      // a key object in it once, and BuildDictionary visits it for both. No memo was kept for that
      // key, and a string's text has been moved out.
      if (rec.refs <= 1) throw FormatError("object " + std::to_string(id) + " used more often than referenced");
      // Nodes are shared; a string is copied for every use.
      if (rec.kind == Record::Kind::String) CountText(rec.memo.AsString()->size());
      return rec.memo;
    }
    // A record still being built is on the current call path, as when object 1 holds 2 and 2 holds
    // 1. Without this the recursion would go on until the depth limit.
    if (rec.state == kBuilding) throw FormatError("reference loop through object " + std::to_string(id));
    // Needed besides the parser's limit: 100 top-level objects that each refer to the next are all
    // parsed at depth 0, but building them nests 100 deep.
    if (depth > limits_.maxDepth) throw FormatError("objects nested too deeply");
    rec.state = kBuilding;
    Value out;
    switch (rec.kind) {
      case Record::Kind::String:
        CountText(rec.text.size());
        out = rec.refs > 1 ? Value(rec.text) : Value(std::move(rec.text));
        break;
      case Record::Kind::Array: {
        // Copies the header, whose items are still empty, and fills the copy.
        auto array = std::make_shared<ArrayValue>(*rec.array);
        array->items.reserve(rec.values.size());
        for (const auto& raw : rec.values) array->items.push_back(BuildRaw(raw, depth + 1));
        out = Value(std::move(array));
        break;
      }
      case Record::Kind::Class:
        out = rec.info->dictionary ? BuildDictionary(rec, depth) : BuildObject(rec, depth);
        break;
    }
    rec.state = kDone;
    if (rec.refs > 1) rec.memo = out;
    return out;
  }

  // Needs a class record, as info is null for the others. Returns the first match, or null when
  // the class has no such member.
  static const RawValue* Member(const Record& rec, std::string_view name) {
    const auto& names = rec.info->memberNames;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return &rec.values[i];
    }
    return nullptr;
  }

  Value BuildDictionary(const Record& rec, int depth) {
    const RawValue* version = Member(rec, "Version");
    const RawValue* hashSize = Member(rec, "HashSize");
    std::optional<int32_t> v = version->reference ? std::nullopt : IntegerOf(version->value);
    std::optional<int32_t> h = hashSize->reference ? std::nullopt : IntegerOf(hashSize->value);
    // Without usable numbers the record is kept as an ordinary object with its members as read.
    if (!v || !h) return BuildObject(rec, depth);

    std::vector<std::string> args = GenericArguments(rec.info->name.str());
    auto dict = DictionaryValue::Make(args[0], args[1]);
    if (const RawValue* comparer = Member(rec, "Comparer"); comparer && comparer->reference) {
      const Record& c = Find(comparer->id);
      // Only the comparer's class name is kept; its members are not built.
      if (c.kind == Record::Kind::Class) dict->comparer = c.info->name.str();
    }
    dict->entries.RestoreHashSize(*h);
    const RawValue* pairs = Member(rec, "KeyValuePairs");
    if (pairs && pairs->reference) {
      const Record& array = Find(pairs->id);
      // The array and its pairs are read straight from their records instead of through Build, so
      // no nodes are made for them.
      if (array.kind != Record::Kind::Array) throw FormatError("dictionary entries are not an array");
      for (const RawValue& element : array.values) {
        if (!element.reference) throw FormatError("dictionary entry is not a key/value pair");
        const Record& pair = Find(element.id);
        const RawValue* key = pair.kind == Record::Kind::Class ? Member(pair, "key") : nullptr;
        const RawValue* value = pair.kind == Record::Kind::Class ? Member(pair, "value") : nullptr;
        if (!key || !value) throw FormatError("dictionary entry is not a key/value pair");
        Value k = BuildRaw(*key, depth + 1);
        if (k.IsNull()) throw FormatError("dictionary key is null");
        // Set returning false means the key is already present; that is an error here, not an
        // overwrite.
        if (!dict->entries.Set(std::move(k), BuildRaw(*value, depth + 1))) {
          throw FormatError("duplicate dictionary key");
        }
      }
    } else if (pairs && !pairs->value.IsNull()) {
      // A missing or null "KeyValuePairs" is accepted and leaves the dictionary empty.
      throw FormatError("dictionary entries are not an array");
    }
    // Done after the last Set, so that adding entries cannot alter the version taken from the
    // stream.
    dict->entries.RestoreVersion(*v);
    return Value(std::move(dict));
  }

  Value BuildObject(const Record& rec, int depth) {
    auto obj = std::make_shared<ObjectValue>();
    obj->className = rec.info->name;
    if (!rec.info->system) {
      // Looked up after the whole stream was parsed, so the library record may come after the
      // class. An unknown id leaves the library empty.
      auto it = p_.libraries.find(rec.info->libraryId);
      if (it != p_.libraries.end()) obj->library = it->second;
    }
    obj->inlined = rec.inlined;
    obj->members.reserve(rec.values.size());
    for (size_t i = 0; i < rec.values.size(); ++i) {
      obj->members.push_back({rec.info->memberNames[i], rec.info->memberTypes[i], BuildRaw(rec.values[i], depth + 1)});
    }
    return Value(std::move(obj));
  }

  void CountText(size_t n) {
    // Same overflow-free form as Parser::Count: textBytes_ never passes the limit, so the
    // subtraction cannot wrap.
    if (n > limits_.maxTextBytes - textBytes_) throw FormatError("too much text");
    textBytes_ += n;
  }

  Parser& p_;
  const ReadLimits& limits_;
  size_t textBytes_ = 0;
};

}  // namespace

Value Reader::Read(std::string_view bytes, const ReadLimits& limits) {
  try {
    Parser parser(bytes, limits);
    parser.Run();
    return Builder(parser, limits).Root();
  } catch (const std::bad_alloc&) {
    throw FormatError("the stream needs more memory than there is");
  } catch (const std::length_error&) {
    // Standard containers throw length_error when asked for more than their max_size, before any
    // allocation is tried.
    throw FormatError("the stream needs more memory than there is");
  }
}

}  // namespace engine::nrbf
