/*
 * Implements comparison, hashing, text output and node access for a tagged value whose variant
 * index is its kind. Constructors turn an empty node pointer into null, so the remaining code can
 * dereference a dictionary, array or object without checking it. Equality and hashing branch on
 * the kind and descend into nodes by content, while the dictionary key functors compare nodes by
 * address. Description recurses through the same nodes, which ends because the tree holds no
 * cycle.
 */
#include "engine/nrbf/Value.h"

#include <fmt/format.h>

#include <functional>
#include <ostream>

namespace engine::nrbf {

// An empty pointer is stored as null instead of an empty dictionary alternative, so kind() reports
// Dictionary only when a node exists. operator==, Hash and Describe dereference on that
// assumption, and the array and object constructors keep the same rule.
Value::Value(std::shared_ptr<DictionaryValue> v) : storage_(std::move(v)) {
  if (!std::get<std::shared_ptr<DictionaryValue>>(storage_)) storage_ = std::monostate{};
}
Value::Value(std::shared_ptr<ArrayValue> v) : storage_(std::move(v)) {
  if (!std::get<std::shared_ptr<ArrayValue>>(storage_)) storage_ = std::monostate{};
}
Value::Value(std::shared_ptr<ObjectValue> v) : storage_(std::move(v)) {
  if (!std::get<std::shared_ptr<ObjectValue>>(storage_)) storage_ = std::monostate{};
}

// Null, strings and nodes all give None, so a caller that compares the result with a declared
// primitive type rejects them along with mismatched numbers.
PrimitiveType Value::primitiveType() const {
  switch (kind()) {
    case Kind::Boolean: return PrimitiveType::Boolean;
    case Kind::Byte: return PrimitiveType::Byte;
    case Kind::SByte: return PrimitiveType::SByte;
    case Kind::Char: return PrimitiveType::Char;
    case Kind::Int16: return PrimitiveType::Int16;
    case Kind::UInt16: return PrimitiveType::UInt16;
    case Kind::Int32: return PrimitiveType::Int32;
    case Kind::UInt32: return PrimitiveType::UInt32;
    case Kind::Int64: return PrimitiveType::Int64;
    case Kind::UInt64: return PrimitiveType::UInt64;
    case Kind::Single: return PrimitiveType::Single;
    case Kind::Double: return PrimitiveType::Double;
    case Kind::Decimal: return PrimitiveType::Decimal;
    case Kind::TimeSpan: return PrimitiveType::TimeSpan;
    case Kind::DateTime: return PrimitiveType::DateTime;
    default: return PrimitiveType::None;
  }
}

// Any other kind, null included, gives a null pointer. The pointer is borrowed and lasts only
// while some shared_ptr still owns the node.
const DictionaryValue* Value::AsDictionary() const {
  auto* p = std::get_if<std::shared_ptr<DictionaryValue>>(&storage_);
  return p ? p->get() : nullptr;
}
DictionaryValue* Value::AsMutableDictionary() {
  auto* p = std::get_if<std::shared_ptr<DictionaryValue>>(&storage_);
  return p ? p->get() : nullptr;
}
const ArrayValue* Value::AsArray() const {
  auto* p = std::get_if<std::shared_ptr<ArrayValue>>(&storage_);
  return p ? p->get() : nullptr;
}
const ObjectValue* Value::AsObject() const {
  auto* p = std::get_if<std::shared_ptr<ObjectValue>>(&storage_);
  return p ? p->get() : nullptr;
}

// Returns the address of the shared node, not of this Value, so two copies referring to one
// dictionary give the same result. Strings have no node and return null although they are not
// primitives.
const void* Value::node() const {
  if (auto* d = AsDictionary()) return d;
  if (auto* a = AsArray()) return a;
  if (auto* o = AsObject()) return o;
  return nullptr;
}

namespace {

// Members are compared position by position, so the same members in another order make two objects
// differ. Declared types count as well as values, whereas the inlined flag takes no part.
bool SameMembers(const ObjectValue& a, const ObjectValue& b) {
  if (a.className != b.className || a.library != b.library || a.members.size() != b.members.size()) return false;
  for (size_t i = 0; i < a.members.size(); ++i) {
    const auto& x = a.members[i];
    const auto& y = b.members[i];
    if (x.name != y.name || !(x.type == y.type) || !(x.value == y.value)) return false;
  }
  return true;
}

}  // namespace

// Kinds must match first, with no numeric conversion: Int32 5 and Int64 5 differ. For nodes the
// pointer test comes before the content walk, which spares comparing a shared subtree with itself.
// It also makes an array holding NaN equal to itself, though a bare NaN value is not.
bool Value::operator==(const Value& other) const {
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Dictionary: {
      const auto* a = AsDictionary();
      const auto* b = other.AsDictionary();
      // Type names are compared without their assembly parts. The comparer name is ignored, so two
      // dictionaries that differ only there are equal.
      return a == b ||
             (SameType(a->keyType, b->keyType) && SameType(a->valueType, b->valueType) && a->entries == b->entries);
    }
    case Kind::Array: {
      const auto* a = AsArray();
      const auto* b = other.AsArray();
      // Lengths are compared beside the items because a 2 by 3 and a 3 by 2 array both hold six
      // items. The record kind, shape and lower bounds do not affect the result.
      return a == b || (a->lengths == b->lengths && a->elementType == b->elementType && a->items == b->items);
    }
    case Kind::Object: {
      const auto* a = AsObject();
      const auto* b = other.AsObject();
      return a == b || SameMembers(*a, *b);
    }
    default: return storage_ == other.storage_;
  }
}

// The variant index seeds the hash, so Int32 5 (index 7) and Int64 5 (index 9) start from
// different seeds, in line with operator== treating them as unequal. Whatever is mixed in here
// must also be compared there, or equal values could hash differently.
size_t Value::Hash() const {
  size_t seed = std::hash<size_t>{}(storage_.index());
  size_t h = std::visit(
      [this](const auto& v) -> size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, Char>) {
          return std::hash<uint32_t>{}(v.code);
        } else if constexpr (std::is_same_v<T, Decimal>) {
          return std::hash<std::string>{}(v.text);
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
          return std::hash<int64_t>{}(v.ticks);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return std::hash<uint64_t>{}(v.data);
        } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
          return std::hash<T>{}(v);
        } else {
          // Nodes compare by content; their size is a cheap content hash.
          if (const auto* d = AsDictionary()) return d->entries.size();
          if (const auto* a = AsArray()) return a->items.size();
          return AsObject()->members.size();
        }
      },
      storage_);
  // The shifts spread the small index over more bits before it is combined with the content hash;
  // a plain XOR would change only a few low bits.
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Hashes a node by its address, which stays valid as a key even if the node's contents change
// later. It must keep the same split as KeyEqual, since keys that compare equal have to hash
// equally.
size_t KeyHash::operator()(const Value& v) const {
  if (const void* node = v.node()) return std::hash<const void*>{}(node);
  return v.Hash();
}

// One node is enough to choose the address comparison: a node against a string compares an address
// with null and gives false. Only two values without nodes reach the comparison by value.
bool KeyEqual::operator()(const Value& a, const Value& b) const {
  if (a.node() || b.node()) return a.node() == b.node();
  return a == b;
}

// Nested values are expanded in place, so a node shared by several parents is printed once for
// each of them. An array of the string a, a null and a true reads ["a", null, true].
std::string Value::Describe() const {
  return std::visit(
      [this](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, Char>) {
          // Pads to at least four hexadecimal digits: code 0x41 prints as U+0041, while 0x1F600
          // keeps its five.
          return fmt::format("char U+{:04X}", static_cast<uint32_t>(v.code));
        } else if constexpr (std::is_same_v<T, Decimal>) {
          return "decimal " + v.text;
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
          return fmt::format("timespan {}", v.ticks);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return fmt::format("datetime {}", v.data);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + v + "\"";
        } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
          return fmt::format("{}:{}", PrimitiveTypeName(primitiveType()), static_cast<int>(v));
        } else if constexpr (std::is_arithmetic_v<T>) {
          return fmt::format("{}:{}", PrimitiveTypeName(primitiveType()), v);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<DictionaryValue>>) {
          std::string out = fmt::format("Dictionary<{},{}>{{", BareName(v->keyType), BareName(v->valueType));
          bool first = true;
          for (const auto& [key, value] : v->entries) {
            out += (first ? "" : ", ") + key.Describe() + ": " + value.Describe();
            first = false;
          }
          return out + "}";
        } else if constexpr (std::is_same_v<T, std::shared_ptr<ArrayValue>>) {
          std::string out = "[";
          for (size_t i = 0; i < v->items.size(); ++i) out += (i ? ", " : "") + v->items[i].Describe();
          return out + "]";
        } else {
          std::string out = v->className.str() + "{";
          for (size_t i = 0; i < v->members.size(); ++i) {
            out += (i ? ", " : "") + v->members[i].name.str() + ": " + v->members[i].value.Describe();
          }
          return out + "}";
        }
      },
      storage_);
}

std::ostream& operator<<(std::ostream& out, const Value& value) { return out << value.Describe(); }

// The types come from the member initialisers, which declare string keys and object values.
std::shared_ptr<DictionaryValue> DictionaryValue::Make() { return std::make_shared<DictionaryValue>(); }

std::shared_ptr<DictionaryValue> DictionaryValue::Make(std::string keyType, std::string valueType) {
  auto d = std::make_shared<DictionaryValue>();
  d->keyType = std::move(keyType);
  d->valueType = std::move(valueType);
  return d;
}

// Works with bare names although the stored ones are qualified, because SameType leaves the
// assembly parts out.
bool DictionaryValue::Is(std::string_view bareKeyType, std::string_view bareValueType) const {
  return SameType(keyType, bareKeyType) && SameType(valueType, bareValueType);
}

// A linear search in which the first of several members with the same name wins. A member holding
// null still gives a non-null pointer; only an absent name gives nullptr. The pointer refers into
// the members vector and is invalidated when that vector reallocates.
const Value* ObjectValue::Find(std::string_view name) const {
  for (const auto& m : members) {
    if (m.name == name) return &m.value;
  }
  return nullptr;
}

}  // namespace engine::nrbf
