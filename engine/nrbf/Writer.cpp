/*
 * Serializes a value tree breadth first into one byte string. The root gets the first id and
 * enters a queue; each queued entry is written as a record, and nodes it refers to become
 * references and join the queue when first seen. Primitives, strings and inlined objects are
 * written in place instead. Objects, strings, libraries and value types draw ids from one counter,
 * so the order of id requests shapes the output as much as the order of writes. Mismatched or
 * unsupported input throws FormatError, and the partial output is discarded with the writer.
 */
#include "engine/nrbf/Writer.h"

#include <cstring>
#include <deque>
#include <unordered_map>

namespace engine::nrbf {

namespace {

// The prefixes end inside the open argument list; callers append the qualified type names,
// separated by "],[" where there are two, and close with "]]".
constexpr std::string_view kDictionaryPrefix = "System.Collections.Generic.Dictionary`2[[";
constexpr std::string_view kComparerPrefix = "System.Collections.Generic.GenericEqualityComparer`1[[";
constexpr std::string_view kPairPrefix = "System.Collections.Generic.KeyValuePair`2[[";

// Collects output in memory. Nothing written can be changed afterwards, so anything a record
// depends on, such as a library id, has to be known before the record begins.
class ByteWriter {
 public:
  void U8(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }
  // Emits the lowest byte first, so an int32_t of 258 becomes 02 01 00 00. T can be at most eight
  // bytes wide, and on a little-endian host the copy leaves a narrower value in the low bytes of
  // bits.
  template <class T>
  void Fixed(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void I32(int32_t v) { Fixed(v); }
  // The prefix counts bytes, not characters, in groups of seven bits with the low group first and
  // the top bit marking that more follow. A length of 300 gives AC 02: the low seven bits are 2C,
  // plus the marker 80, and 300 >> 7 is 2.
  void String(std::string_view s) {
    if (s.size() > INT32_MAX) throw FormatError("string too long");
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      U8(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    out_.append(s);
  }
  // Writes one code point without a length prefix, because the lead byte already tells how many
  // bytes follow. U+20AC takes the three-byte branch and becomes E2 82 AC.
  void Utf8(char32_t c) {
    if (c < 0x80) {
      U8(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
      U8(static_cast<uint8_t>(0xC0 | (c >> 6)));
      U8(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      U8(static_cast<uint8_t>(0xE0 | (c >> 12)));
      U8(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      U8(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x110000) {
      U8(static_cast<uint8_t>(0xF0 | (c >> 18)));
      U8(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
      U8(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      U8(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
      throw FormatError("invalid character");
    }
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// The declaration of a member of the given qualified type.
MemberType MemberTypeFor(std::string_view qualified) {
  MemberType mt;
  std::string_view bare = BareName(qualified);
  // Names with a compact encoding are tested before the assembly is looked at. Otherwise
  // System.String would end up as a system class with its name spelled out.
  if (bare == "System.Object") {
    mt.binaryType = BinaryType::Object;
  } else if (bare == "System.String") {
    mt.binaryType = BinaryType::String;
  } else if (auto p = PrimitiveTypeFromName(bare)) {
    mt.binaryType = BinaryType::Primitive;
    mt.primitive = *p;
  } else if (bare == "System.Object[]") {
    mt.binaryType = BinaryType::ObjectArray;
  } else if (bare == "System.String[]") {
    mt.binaryType = BinaryType::StringArray;
  } else if (auto pa = bare.ends_with("[]") ? PrimitiveTypeFromName(bare.substr(0, bare.size() - 2)) : std::nullopt) {
    // The last two characters were cut off for the lookup, so System.Int32[] is found as
    // System.Int32 and declared as a primitive array.
    mt.binaryType = BinaryType::PrimitiveArray;
    mt.primitive = *pa;
  } else if (IsCoreLibrary(AssemblyOf(qualified))) {
    // A name without an assembly part also lands here, since an empty assembly counts as the core
    // library.
    mt.binaryType = BinaryType::SystemClass;
    mt.className = std::string(bare);
  } else {
    mt.binaryType = BinaryType::Class;
    mt.className = std::string(bare);
    // The library is kept by name here and becomes a numeric id only when a header is written.
    mt.library = std::string(AssemblyOf(qualified));
  }
  return mt;
}

MemberType Int32Member() {
  MemberType mt;
  mt.binaryType = BinaryType::Primitive;
  mt.primitive = PrimitiveType::Int32;
  return mt;
}

MemberType SystemClassMember(std::string name) {
  MemberType mt;
  mt.binaryType = BinaryType::SystemClass;
  mt.className = std::move(name);
  return mt;
}

// Holds the state of exactly one stream. Ids, class layouts and libraries refer to records already
// in its output, so an instance cannot be reused for a second stream.
class StreamWriter {
 public:
  std::string Run(const Value& root) {
    // The root has to be a record of its own, which null and bare primitives do not have here. A
    // string is accepted and goes out as a string record.
    if (root.IsNull() || root.IsPrimitive()) throw FormatError("cannot write " + root.Describe() + " as the root");
    // A string has no node, so the address of the caller's Value stands in as its identity.
    const void* identity = root.node() ? root.node() : &root;
    bool isNew = false;
    // This is the first request, so the root gets id 1. It is made before any output because the
    // stream header names that id.
    int32_t rootId = GetId(identity, &isNew);
    out_.Record(RecordType::SerializedStreamHeader);
    out_.I32(rootId);
    out_.I32(-1);  // no headers
    out_.I32(1);
    out_.I32(0);
    queue_.push_back({Pending::Kind::Node, root, {}, nullptr, rootId});
    // Entries leave in the order they were first referenced, and writing one may append more.
    // Depth through references therefore does not deepen the call stack; only inlined objects nest
    // calls.
    while (!queue_.empty()) {
      Pending next = std::move(queue_.front());
      queue_.pop_front();
      WritePending(next);
    }
    out_.Record(RecordType::MessageEnd);
    return out_.Take();
  }

 private:
  // Work still to be written, with its id assigned when the reference went out. A Node entry
  // shares ownership of its value, while dict is borrowed from the tree under the caller's root,
  // which must stay alive and unchanged during the run.
  struct Pending {
    enum class Kind { Node, Comparer, Pairs };
    Kind kind;
    Value value;                            // Node
    std::string name;                       // Comparer: class name
    const DictionaryValue* dict = nullptr;  // Pairs
    int32_t id = 0;
  };
  // The layout of the first record written under a class name, together with the id that later
  // records of the same layout point to.
  struct Meta {
    int32_t id;
    std::vector<std::string> names;
    std::vector<MemberType> types;
  };

  // Object ids as the reference serializer hands them out: one counter for
  // every request, including requests for objects that already have an id,
  // except a repeated request for the object asked for just before.
  int32_t GetId(const void* identity, bool* isNew) {
    if (identity == previous_) {
      *isNew = false;
      return previousId_;
    }
    // The number is spent even when the object is already known. Requests for A, B, A, A, C return
    // 1, 2, 1, 1, 4: the third uses up 3, and the fourth returns early without spending any.
    int32_t counter = nextId_++;
    auto [it, inserted] = ids_.emplace(identity, counter);
    *isNew = inserted;
    previous_ = identity;
    previousId_ = it->second;
    return it->second;
  }
  // Value types written in place take negative ids from the same counter.
  int32_t ValueTypeId() { return -(nextId_++); }
  // Every string written is a new string instance.
  int32_t StringId() {
    // Breaks the run of repeated requests: asking for the same object before and after a string
    // spends another number. ValueTypeId leaves previous_ alone, so it does not break the run.
    previous_ = &kStringMarker;
    return nextId_++;
  }

  void WritePending(const Pending& p) {
    switch (p.kind) {
      // A comparer has no members, so its header is the complete record.
      case Pending::Kind::Comparer: WriteClassHeader(p.id, p.name, {}, {}, {}); break;
      case Pending::Kind::Pairs: WritePairs(*p.dict, p.id); break;
      case Pending::Kind::Node:
        // Only a root string reaches the last branch, because WriteMember writes other strings in
        // place and queues nothing but nodes. That is why AsString is dereferenced without a
        // check.
        if (const auto* d = p.value.AsDictionary())
          WriteDictionary(*d, p.id);
        else if (const auto* a = p.value.AsArray())
          WriteArray(*a, p.id);
        else if (const auto* o = p.value.AsObject())
          WriteClass(*o, p.id);
        else
          WriteString(*p.value.AsString(), p.id);
        break;
    }
  }

  // The first use of a library writes its record at once, so this must be called before the first
  // byte of the record that needs the id. A call in the middle would split that record.
  int32_t LibraryId(const std::string& library) {
    auto it = libraryIds_.find(library);
    if (it != libraryIds_.end()) return it->second;
    int32_t id = nextId_++;
    previous_ = &kStringMarker;
    libraryIds_.emplace(library, id);
    out_.Record(RecordType::BinaryLibrary);
    out_.I32(id);
    out_.String(library);
    return id;
  }

  // A class record's header, or a class-id record when a record of the same
  // class with the same members came before.
  void WriteClassHeader(int32_t id, const std::string& name, const std::string& library,
                        const std::vector<std::string>& names, const std::vector<MemberType>& types) {
    auto meta = metadata_.find(name);
    // Names and declarations must both match, since the short form carries neither. A dictionary
    // written with three members and later one with four share a class name but need separate full
    // headers.
    if (meta != metadata_.end() && meta->second.names == names && meta->second.types == types) {
      out_.Record(RecordType::ClassWithId);
      out_.I32(id);
      out_.I32(meta->second.id);
      return;
    }
    std::vector<int32_t> memberLibraries;
    // All library ids are settled before the class record starts, as each may emit a record of its
    // own. The vector runs parallel to types, and its zeros are placeholders that are not written.
    for (const auto& t : types) memberLibraries.push_back(t.binaryType == BinaryType::Class ? LibraryId(t.library) : 0);
    int32_t ownLibrary = library.empty() ? 0 : LibraryId(library);
    out_.Record(library.empty() ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    out_.I32(id);
    out_.String(name);
    out_.I32(static_cast<int32_t>(names.size()));
    for (const auto& n : names) out_.String(n);
    // The kind bytes of all members come first as one block, followed by the extra details in the
    // same order. Object, string and their array kinds have no details and add nothing to the
    // second block.
    for (const auto& t : types) out_.U8(static_cast<uint8_t>(t.binaryType));
    for (size_t i = 0; i < types.size(); ++i) {
      const MemberType& t = types[i];
      switch (t.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: out_.U8(static_cast<uint8_t>(t.primitive)); break;
        case BinaryType::SystemClass: out_.String(t.className); break;
        case BinaryType::Class:
          out_.String(t.className);
          out_.I32(memberLibraries[i]);
          break;
        default: break;
      }
    }
    if (!library.empty()) out_.I32(ownLibrary);
    // Only the first layout is remembered. A later one that differs is written in full and does
    // not replace it, so records matching the first can still use the short form.
    if (meta == metadata_.end()) metadata_.emplace(name, Meta{id, names, types});
  }

  void WriteDictionary(const DictionaryValue& d, int32_t id) {
    const std::string& k = d.keyType;
    const std::string& v = d.valueType;
    std::string name = std::string(kDictionaryPrefix) + k + "],[" + v + "]]";
    std::string comparer = std::string(kComparerPrefix) + k + "]]";
    std::string pairs = std::string(kPairPrefix) + k + "],[" + v + "]]";
    // The pair member is also present for an empty dictionary whose hash size is above zero. The
    // decision changes the member list, so the header and the reference at the end must both
    // follow it.
    bool withPairs = d.entries.hashSize() > 0 || !d.entries.empty();
    std::vector<std::string> names{"Version", "Comparer", "HashSize"};
    std::vector<MemberType> types{Int32Member(), SystemClassMember(comparer), Int32Member()};
    if (withPairs) {
      names.push_back("KeyValuePairs");
      types.push_back(SystemClassMember(pairs + "[]"));
    }
    // The values below must follow the order of names: version, comparer, hash size and then the
    // pairs.
    WriteClassHeader(id, name, {}, names, types);
    out_.I32(d.entries.version());

    // One comparer object per key type, shared by every dictionary.
    auto [slot, fresh] = comparerIdentities_.emplace(comparer, 0);
    bool isNew = false;
    // The address of the map key serves as the comparer's identity. Elements of an unordered_map
    // do not move on rehashing, so the address stays the same for later dictionaries with that key
    // type.
    int32_t comparerId = GetId(&slot->first, &isNew);
    if (isNew) queue_.push_back({Pending::Kind::Comparer, {}, comparer, nullptr, comparerId});
    out_.Record(RecordType::MemberReference);
    out_.I32(comparerId);

    int32_t hashSize = d.entries.hashSize();
    // A hash size equal to or above the entry count is kept as it is; only a smaller one is
    // recomputed from the count.
    if (hashSize < static_cast<int32_t>(d.entries.size()))
      hashSize = detail::HashPrime(static_cast<int32_t>(d.entries.size()));
    out_.I32(hashSize);
    if (withPairs) {
      // The pair array needs an identity apart from its dictionary. The address of entries differs
      // from that of the node because other fields precede it.
      int32_t pairsId = GetId(&d.entries, &isNew);
      if (isNew) queue_.push_back({Pending::Kind::Pairs, {}, {}, &d, pairsId});
      out_.Record(RecordType::MemberReference);
      out_.I32(pairsId);
    }
  }

  void WritePairs(const DictionaryValue& d, int32_t id) {
    std::string pairs = std::string(kPairPrefix) + d.keyType + "],[" + d.valueType + "]]";
    out_.Record(RecordType::BinaryArray);
    out_.I32(id);
    out_.U8(static_cast<uint8_t>(BinaryArrayType::Single));
    out_.I32(1);
    out_.I32(static_cast<int32_t>(d.entries.size()));
    out_.U8(static_cast<uint8_t>(BinaryType::SystemClass));
    out_.String(pairs);
    // Both lists are the same for every pair, so after one full header the others can use the
    // short class-id form.
    const std::vector<std::string> names{"key", "value"};
    const std::vector<MemberType> types{MemberTypeFor(d.keyType), MemberTypeFor(d.valueType)};
    for (const auto& [key, value] : d.entries) {
      if (key.IsNull()) throw FormatError("dictionary key is null");
      // Each pair is a value type and takes a negative id. With a string-to-string dictionary as
      // root, ids 1 to 3 go to the dictionary, comparer and pair array; the first pair gets -4,
      // its strings 5 and 6, and the next pair -7.
      WriteClassHeader(ValueTypeId(), pairs, {}, names, types);
      WriteMember(types[0], key);
      WriteMember(types[1], value);
    }
  }

  void WriteClass(const ObjectValue& o, int32_t id) {
    std::vector<std::string> names;
    std::vector<MemberType> types;
    for (const auto& m : o.members) {
      names.push_back(m.name.str());
      types.push_back(m.type);
    }
    // Every spelling of the core library becomes an empty name, which makes WriteClassHeader
    // choose the system class record and leave out the library id.
    std::string library = IsCoreLibrary(o.library) ? std::string() : o.library.str();
    WriteClassHeader(id, o.className, library, names, types);
    for (const auto& m : o.members) WriteMember(m.type, m.value);
  }

  void WriteString(const std::string& text, int32_t id) {
    out_.Record(RecordType::BinaryObjectString);
    out_.I32(id);
    out_.String(text);
  }

  void WriteArray(const ArrayValue& a, int32_t id) {
    size_t expected = 1;
    // Lengths 2 and 3 call for 6 items. A negative length counts as zero, so it is accepted only
    // with no items.
    for (int32_t n : a.lengths) expected *= static_cast<size_t>(n < 0 ? 0 : n);
    bool single = a.record != RecordType::BinaryArray;
    // The single-dimension records take their length from the item count, so they only require
    // that there is at most one stored length. A BinaryArray writes its lengths as stored, and
    // they must multiply to the item count.
    if (single ? a.lengths.size() > 1 : (a.lengths.empty() || expected != a.items.size())) {
      throw FormatError("array lengths do not match its items");
    }
    MemberType element = a.elementType;
    switch (a.record) {
      case RecordType::ArraySinglePrimitive:
        // The record kind overrides the declared element kind, so the loop below takes the
        // untagged primitive path.
        element.binaryType = BinaryType::Primitive;
        out_.Record(a.record);
        out_.I32(id);
        out_.I32(static_cast<int32_t>(a.items.size()));
        out_.U8(static_cast<uint8_t>(element.primitive));
        break;
      case RecordType::ArraySingleString:
        element = MemberType{BinaryType::String, PrimitiveType::None, {}, {}};
        out_.Record(a.record);
        out_.I32(id);
        out_.I32(static_cast<int32_t>(a.items.size()));
        break;
      case RecordType::BinaryArray: {
        // A library is announced before the record that names it.
        int32_t library = element.binaryType == BinaryType::Class ? LibraryId(element.library) : 0;
        out_.Record(a.record);
        out_.I32(id);
        out_.U8(static_cast<uint8_t>(a.shape));
        out_.I32(static_cast<int32_t>(a.lengths.size()));
        for (int32_t n : a.lengths) out_.I32(n);
        bool offset = a.shape == BinaryArrayType::SingleOffset || a.shape == BinaryArrayType::JaggedOffset ||
                      a.shape == BinaryArrayType::RectangularOffset;
        if (offset) {
          // Missing lower bounds are written as zero, as an offset shape needs one for each
          // dimension.
          for (size_t i = 0; i < a.lengths.size(); ++i) out_.I32(i < a.lowerBounds.size() ? a.lowerBounds[i] : 0);
        }
        out_.U8(static_cast<uint8_t>(element.binaryType));
        if (element.binaryType == BinaryType::Primitive || element.binaryType == BinaryType::PrimitiveArray) {
          out_.U8(static_cast<uint8_t>(element.primitive));
        } else if (element.binaryType == BinaryType::SystemClass || element.binaryType == BinaryType::Class) {
          out_.String(element.className);
          if (element.binaryType == BinaryType::Class) out_.I32(library);
        }
        break;
      }
      default:
        // Any other record kind is written as an object array with a plain object element
        // declaration, whatever the array declared.
        element = MemberType{};
        out_.Record(RecordType::ArraySingleObject);
        out_.I32(id);
        out_.I32(static_cast<int32_t>(a.items.size()));
        break;
    }
    // Primitive elements go out as bare values with no record around them, so there is no null
    // form and a null item throws in WriteMember.
    if (element.binaryType == BinaryType::Primitive) {
      for (const auto& item : a.items) WriteMember(element, item);
      return;
    }
    // Counts consecutive nulls so that a run becomes one record. One null uses the plain record, 2
    // to 255 fit a single count byte, and 256 or more need a four-byte count.
    size_t nulls = 0;
    auto flushNulls = [&] {
      if (nulls == 1) {
        out_.Record(RecordType::ObjectNull);
      } else if (nulls > 1 && nulls < 256) {
        out_.Record(RecordType::ObjectNullMultiple256);
        out_.U8(static_cast<uint8_t>(nulls));
      } else if (nulls >= 256) {
        out_.Record(RecordType::ObjectNullMultiple);
        out_.I32(static_cast<int32_t>(nulls));
      }
      nulls = 0;
    };
    for (const auto& item : a.items) {
      if (item.IsNull()) {
        ++nulls;
        continue;
      }
      // The pending run has to go out before the item, or the item would land in the position of
      // the first null.
      flushNulls();
      WriteMember(element, item);
    }
    // Writes a run that reaches the end of the array, which no following item would flush.
    flushNulls();
  }

  void WriteMember(const MemberType& type, const Value& v) {
    switch (type.binaryType) {
      case BinaryType::Primitive:
        // A declared primitive is written without a type tag, so a reader depends on the
        // declaration for its size. An Int32 in an Int64 member is therefore refused, not widened.
        if (v.primitiveType() != type.primitive) {
          throw FormatError("value " + v.Describe() + " does not match its declared type " +
                            std::string(PrimitiveTypeName(type.primitive)));
        }
        WritePrimitive(v);
        return;
      case BinaryType::String:
        if (!v.IsNull() && !v.AsString()) throw FormatError("value " + v.Describe() + " is not a string");
        break;
      default:
        if (v.IsPrimitive()) {
          // The declaration does not name a primitive here, so the value carries its own type
          // byte.
          out_.Record(RecordType::MemberPrimitiveTyped);
          out_.U8(static_cast<uint8_t>(v.primitiveType()));
          WritePrimitive(v);
          return;
        }
        break;
    }
    if (v.IsNull()) {
      out_.Record(RecordType::ObjectNull);
    } else if (const auto* s = v.AsString()) {
      // Strings are not shared: the same text used twice is written twice, each time under a new
      // id.
      WriteString(*s, StringId());
    } else if (const auto* o = v.AsObject(); o && o->inlined) {
      WriteClass(*o, ValueTypeId());
    } else {
      bool isNew = false;
      int32_t id = GetId(v.node(), &isNew);
      // A node is queued only on its first request, so a shared one is written once however many
      // references name it. The reference may come before the record it points to.
      if (isNew) queue_.push_back({Pending::Kind::Node, v, {}, nullptr, id});
      out_.Record(RecordType::MemberReference);
      out_.I32(id);
    }
  }

  void WritePrimitive(const Value& v) {
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // bool is tested before the general arithmetic branch, which would otherwise accept it.
          // Null, strings and nodes match no branch and write nothing, so callers check for a
          // primitive first.
          if constexpr (std::is_same_v<T, bool>)
            out_.U8(x ? 1 : 0);
          else if constexpr (std::is_same_v<T, Char>)
            out_.Utf8(x.code);
          else if constexpr (std::is_same_v<T, Decimal>)
            out_.String(x.text);
          else if constexpr (std::is_same_v<T, TimeSpan>)
            out_.Fixed(x.ticks);
          else if constexpr (std::is_same_v<T, DateTime>)
            out_.Fixed(x.data);
          else if constexpr (std::is_arithmetic_v<T>)
            out_.Fixed(x);
        },
        v.storage());
  }

  // Only the address matters: it is an identity that no node or root value can have.
  static inline const char kStringMarker = 0;

  ByteWriter out_;
  std::deque<Pending> queue_;
  int32_t nextId_ = 1;
  const void* previous_ = nullptr;
  int32_t previousId_ = 0;
  std::unordered_map<const void*, int32_t> ids_;
  // Used for the stable addresses of its keys; the mapped number is not read.
  std::unordered_map<std::string, int> comparerIdentities_;
  std::unordered_map<std::string, Meta> metadata_;
  std::unordered_map<std::string, int32_t> libraryIds_;
};

}  // namespace

// A new StreamWriter for each call means that ids start at 1 and nothing carries over between
// streams.
std::string Writer::Write(const Value& root) { return StreamWriter().Run(root); }

}  // namespace engine::nrbf
