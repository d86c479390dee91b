#pragma once
// The values a binary object stream carries, as a tree: null, the primitive
// kinds, strings, and shared nodes for dictionaries, arrays and other objects.
// Readers build it, the writer writes it. Nodes are shared by shared_ptr when
// the stream references one object from several places; the tree never holds a
// cycle (the reader reports those as errors).

#include "engine/nrbf/Format.h"
#include "engine/nrbf/OrderedDictionary.h"
#include "engine/nrbf/SharedString.h"
#include "engine/nrbf/TypeNames.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::nrbf {

// One UTF-16 or supplementary character, kept as its code point.
struct Char {
  char32_t code = 0;
  bool operator==(const Char&) const = default;
};
// A decimal number, kept as the text the stream carries ("12.50").
struct Decimal {
  std::string text;
  bool operator==(const Decimal&) const = default;
};
// A time interval in 100-nanosecond ticks.
struct TimeSpan {
  int64_t ticks = 0;
  bool operator==(const TimeSpan&) const = default;
};
// A point in time as stored: ticks in the low 62 bits, the kind in the top two.
struct DateTime {
  uint64_t data = 0;
  bool operator==(const DateTime&) const = default;
};

struct DictionaryValue;
struct ArrayValue;
struct ObjectValue;

class Value {
 public:
  // In the order of the storage variant.
  enum class Kind : uint8_t {
    Null,
    Boolean,
    Byte,
    SByte,
    Char,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    Decimal,
    TimeSpan,
    DateTime,
    String,
    Dictionary,
    Array,
    Object,
  };
  using Storage =
      std::variant<std::monostate, bool, uint8_t, int8_t, Char, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t,
                   float, double, Decimal, TimeSpan, DateTime, std::string, std::shared_ptr<DictionaryValue>,
                   std::shared_ptr<ArrayValue>, std::shared_ptr<ObjectValue>>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : storage_(v) {}
  Value(uint8_t v) : storage_(v) {}
  Value(int8_t v) : storage_(v) {}
  Value(Char v) : storage_(v) {}
  Value(int16_t v) : storage_(v) {}
  Value(uint16_t v) : storage_(v) {}
  Value(int32_t v) : storage_(v) {}
  Value(uint32_t v) : storage_(v) {}
  Value(int64_t v) : storage_(v) {}
  Value(uint64_t v) : storage_(v) {}
  Value(float v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(Decimal v) : storage_(std::move(v)) {}
  Value(TimeSpan v) : storage_(v) {}
  Value(DateTime v) : storage_(v) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(std::string_view v) : storage_(std::string(v)) {}
  Value(std::shared_ptr<DictionaryValue> v);
  Value(std::shared_ptr<ArrayValue> v);
  Value(std::shared_ptr<ObjectValue> v);

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }
  // Null, numbers, characters, decimals, intervals and dates (not strings).
  bool IsPrimitive() const { return kind() >= Kind::Boolean && kind() <= Kind::DateTime; }
  // The stream's primitive kind of a primitive value; None otherwise.
  PrimitiveType primitiveType() const;

  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(storage_);
  }
  // The value when it holds exactly T, else null.
  template <class T>
  const T* As() const {
    return std::get_if<T>(&storage_);
  }
  const std::string* AsString() const { return As<std::string>(); }
  const DictionaryValue* AsDictionary() const;
  DictionaryValue* AsMutableDictionary();
  const ArrayValue* AsArray() const;
  const ObjectValue* AsObject() const;
  // The node behind a dictionary, array or object value (identity for sharing).
  const void* node() const;

  const Storage& storage() const { return storage_; }

  // Deep comparison; nodes compare by content.
  bool operator==(const Value& other) const;
  size_t Hash() const;
  // A short readable form for logs and test output.
  std::string Describe() const;

 private:
  Storage storage_;
};

std::ostream& operator<<(std::ostream& out, const Value& value);

struct ValueHash {
  size_t operator()(const Value& v) const { return v.Hash(); }
};

// Dictionary keys: primitives and strings by value; dictionaries, arrays and
// objects by identity, as the reference collection compares objects that do
// not define their own equality. Deep comparison of keys would let a stream
// that shares one node many times cost work exponential in its depth.
struct KeyHash {
  size_t operator()(const Value& v) const;
};
struct KeyEqual {
  bool operator()(const Value& a, const Value& b) const;
};

// How a member or array element is declared in a record.
struct MemberType {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
  SharedString className;                         // SystemClass and Class
  SharedString library;                           // Class: the library's name
  bool operator==(const MemberType&) const = default;
};

// A generic dictionary. Key and value types are the qualified names the stream
// carried ("System.String, mscorlib, ..."); the comparer is the class name of
// the stored comparer ("" when none), kept for information only.
struct DictionaryValue {
  std::string keyType = Qualified("System.String");
  std::string valueType = Qualified("System.Object");
  std::string comparer;
  OrderedDictionary<Value, Value, KeyHash, KeyEqual> entries;

  // A new Dictionary<string, object>.
  static std::shared_ptr<DictionaryValue> Make();
  static std::shared_ptr<DictionaryValue> Make(std::string keyType, std::string valueType);
  bool Is(std::string_view bareKeyType, std::string_view bareValueType) const;
};

// An array as the stream wrote it: record kind, shape, element declaration and
// the elements in row-major order.
struct ArrayValue {
  RecordType record = RecordType::ArraySingleObject;
  BinaryArrayType shape = BinaryArrayType::Single;
  std::vector<int32_t> lengths;
  std::vector<int32_t> lowerBounds;  // only for the offset shapes
  MemberType elementType;
  std::vector<Value> items;
};

// Any other object: its class, its library ("" for system classes) and its
// members in stream order with their declarations.
struct ObjectValue {
  struct Member {
    SharedString name;
    MemberType type;
    Value value;
  };
  SharedString className;
  SharedString library;
  // Written in place where it is used (a value type) rather than referenced.
  bool inlined = false;
  std::vector<Member> members;

  const Value* Find(std::string_view name) const;
};

}  // namespace engine::nrbf
