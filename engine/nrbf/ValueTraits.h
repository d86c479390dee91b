#pragma once
// Conversions between C++ types and stream values, and between typed C++
// dictionaries and DictionaryValue. Supported element types: bool, the fixed
// width integers, float, double, std::string, Char, Decimal, TimeSpan,
// DateTime, and Value itself (declared as System.Object).

#include "engine/nrbf/Value.h"

#include <optional>
#include <string>

namespace engine::nrbf {

template <class T>
struct ValueTraits;

#define ENGINE_NRBF_VALUE_TRAITS(Type, Name)                  \
  template <>                                                 \
  struct ValueTraits<Type> {                                  \
    static std::string TypeName() { return Qualified(Name); } \
    static std::optional<Type> From(const Value& v) {         \
      if (const Type* p = v.As<Type>()) return *p;            \
      return std::nullopt;                                    \
    }                                                         \
    static Value To(const Type& v) { return Value(v); }       \
  };

ENGINE_NRBF_VALUE_TRAITS(bool, "System.Boolean")
ENGINE_NRBF_VALUE_TRAITS(uint8_t, "System.Byte")
ENGINE_NRBF_VALUE_TRAITS(int8_t, "System.SByte")
ENGINE_NRBF_VALUE_TRAITS(int16_t, "System.Int16")
ENGINE_NRBF_VALUE_TRAITS(uint16_t, "System.UInt16")
ENGINE_NRBF_VALUE_TRAITS(int32_t, "System.Int32")
ENGINE_NRBF_VALUE_TRAITS(uint32_t, "System.UInt32")
ENGINE_NRBF_VALUE_TRAITS(int64_t, "System.Int64")
ENGINE_NRBF_VALUE_TRAITS(uint64_t, "System.UInt64")
ENGINE_NRBF_VALUE_TRAITS(float, "System.Single")
ENGINE_NRBF_VALUE_TRAITS(double, "System.Double")
ENGINE_NRBF_VALUE_TRAITS(Char, "System.Char")
ENGINE_NRBF_VALUE_TRAITS(Decimal, "System.Decimal")
ENGINE_NRBF_VALUE_TRAITS(TimeSpan, "System.TimeSpan")
ENGINE_NRBF_VALUE_TRAITS(DateTime, "System.DateTime")
ENGINE_NRBF_VALUE_TRAITS(std::string, "System.String")

#undef ENGINE_NRBF_VALUE_TRAITS

template <>
struct ValueTraits<Value> {
  static std::string TypeName() { return Qualified("System.Object"); }
  static std::optional<Value> From(const Value& v) { return v; }
  static Value To(const Value& v) { return v; }
};

// A new dictionary holding the entries of any map-like range of (K, V) pairs,
// in its iteration order, declared with K's and V's type names.
template <class Map>
std::shared_ptr<DictionaryValue> ToDictionaryValue(const Map& map) {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  auto d = DictionaryValue::Make(ValueTraits<K>::TypeName(), ValueTraits<V>::TypeName());
  for (const auto& [key, value] : map) d->entries.Set(ValueTraits<K>::To(key), ValueTraits<V>::To(value));
  return d;
}

// The entries of a dictionary declared with exactly K's and V's types, in
// stored order; nullopt when it is declared otherwise or an entry does not
// convert.
template <class K, class V>
std::optional<OrderedDictionary<K, V>> FromDictionaryValue(const DictionaryValue& d) {
  if (!SameType(d.keyType, ValueTraits<K>::TypeName()) || !SameType(d.valueType, ValueTraits<V>::TypeName())) {
    return std::nullopt;
  }
  OrderedDictionary<K, V> out;
  for (const auto& [key, value] : d.entries) {
    std::optional<K> k = ValueTraits<K>::From(key);
    std::optional<V> v = ValueTraits<V>::From(value);
    if (!k || !v) return std::nullopt;
    out.Set(std::move(*k), std::move(*v));
  }
  return out;
}

}  // namespace engine::nrbf
