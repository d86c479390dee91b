/*
 * Maps primitive kinds to their type names and back by scanning one small table in either
 * direction, and tells which raw codes can carry a value.
 */
#include "engine/nrbf/Format.h"

#include <array>
#include <utility>

namespace engine::nrbf {

namespace {

// Holds one entry for each code that IsValuePrimitive accepts; the two must change together.
constexpr std::array<std::pair<PrimitiveType, std::string_view>, 15> kNames{{
    {PrimitiveType::Boolean, "System.Boolean"},
    {PrimitiveType::Byte, "System.Byte"},
    {PrimitiveType::Char, "System.Char"},
    {PrimitiveType::Decimal, "System.Decimal"},
    {PrimitiveType::Double, "System.Double"},
    {PrimitiveType::Int16, "System.Int16"},
    {PrimitiveType::Int32, "System.Int32"},
    {PrimitiveType::Int64, "System.Int64"},
    {PrimitiveType::SByte, "System.SByte"},
    {PrimitiveType::Single, "System.Single"},
    {PrimitiveType::TimeSpan, "System.TimeSpan"},
    {PrimitiveType::DateTime, "System.DateTime"},
    {PrimitiveType::UInt16, "System.UInt16"},
    {PrimitiveType::UInt32, "System.UInt32"},
    {PrimitiveType::UInt64, "System.UInt64"},
}};

}  // namespace

// Takes the raw byte so that a code can be checked before it is cast to PrimitiveType.
bool IsValuePrimitive(uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

std::string_view PrimitiveTypeName(PrimitiveType type) {
  for (const auto& [t, name] : kNames) {
    if (t == type) return name;
  }
  return {};
}

// The match is exact: "System.Int32" is found, "Int32" is not.
std::optional<PrimitiveType> PrimitiveTypeFromName(std::string_view bareName) {
  for (const auto& [t, name] : kNames) {
    if (name == bareName) return t;
  }
  return std::nullopt;
}

}  // namespace engine::nrbf
