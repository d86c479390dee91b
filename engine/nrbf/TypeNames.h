#pragma once
// Type names as the stream writes them: "Namespace.Name`2[[Arg, Assembly],[Arg,
// Assembly]]" optionally followed by ", Assembly, Version=..., ...". Helpers to
// take such names apart and to build the ones the writer needs.

#include <string>
#include <string_view>
#include <vector>

namespace engine::nrbf {

// The core library that system types (strings, numbers, collections) name.
inline constexpr std::string_view kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// bare + ", " + kCoreLibrary.
std::string Qualified(std::string_view bareName);
// A qualified name without its assembly part; the name itself when it has none.
std::string_view BareName(std::string_view name);
// The assembly part of a qualified name ("" when there is none).
std::string_view AssemblyOf(std::string_view name);
// Whether an assembly name is the core library ("" counts as the core library).
bool IsCoreLibrary(std::string_view assembly);
// The generic definition part: "System.Collections.Generic.Dictionary`2".
std::string_view GenericDefinition(std::string_view name);
// The generic arguments of a constructed type name, each as written (qualified
// or bare). Empty when the name has none or cannot be parsed.
std::vector<std::string> GenericArguments(std::string_view name);
// Whether two names denote the same type, ignoring assembly parts at every level.
bool SameType(std::string_view a, std::string_view b);

}  // namespace engine::nrbf
