/*
 * Takes .NET type names apart as text and compares them. Splitting rests on the first comma
 * outside brackets, which separates a type from its assembly; the functions for generics cut there
 * first and then look at the brackets. Returned views point into the caller's string and must not
 * outlive it, whereas GenericArguments returns copies.
 */
#include "engine/nrbf/TypeNames.h"

namespace engine::nrbf {

namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Position of the first ',' outside brackets, or npos.
size_t TopLevelComma(std::string_view name) {
  // Commas inside brackets belong to arguments: in "A`1[[B, x]], y" the result is 11, not 6.
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '[')
      ++depth;
    else if (c == ']')
      --depth;
    else if (c == ',' && depth == 0)
      return i;
  }
  return std::string_view::npos;
}

// Rebuilds a name with every assembly part removed, for comparisons.
std::string Canonical(std::string_view name) {
  name = BareName(name);
  std::string out;
  size_t open = name.find('[');
  // Plain names and simple arrays have no arguments to rewrite.
  if (open == std::string_view::npos || name.substr(open).starts_with("[]")) return std::string(name);
  std::vector<std::string> args = GenericArguments(name);
  if (args.empty()) return std::string(name);
  out.append(name.substr(0, open)).append("[");
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out.append(",");
    // Arguments are always bracketed here, so "L`1[B]" and "L`1[[B, x]]" both become "L`1[[B]]".
    out.append("[").append(Canonical(args[i])).append("]");
  }
  out.append("]");
  // Array suffixes after the argument list ("...]][]").
  int depth = 0;
  size_t end = open;
  for (; end < name.size(); ++end) {
    if (name[end] == '[')
      ++depth;
    else if (name[end] == ']' && --depth == 0)
      break;
  }
  if (end < name.size()) out.append(name.substr(end + 1));
  return out;
}

}  // namespace

// Expects a name without an assembly; an existing one is not detected.
std::string Qualified(std::string_view bareName) {
  std::string out(bareName);
  out.append(", ").append(kCoreLibrary);
  return out;
}

std::string_view BareName(std::string_view name) {
  size_t comma = TopLevelComma(name);
  return TrimSpaces(comma == std::string_view::npos ? name : name.substr(0, comma));
}

std::string_view AssemblyOf(std::string_view name) {
  size_t comma = TopLevelComma(name);
  return comma == std::string_view::npos ? std::string_view{} : TrimSpaces(name.substr(comma + 1));
}

bool IsCoreLibrary(std::string_view assembly) {
  assembly = TrimSpaces(assembly);
  // No assembly counts as the core library. The comma in the prefix keeps longer names such as
  // "mscorlibx" out.
  return assembly.empty() || assembly == "mscorlib" || assembly.starts_with("mscorlib,");
}

std::string_view GenericDefinition(std::string_view name) {
  name = BareName(name);
  size_t open = name.find('[');
  // Cuts at the first bracket, so an array suffix is lost too.
  return open == std::string_view::npos ? name : name.substr(0, open);
}

std::vector<std::string> GenericArguments(std::string_view name) {
  name = BareName(name);
  size_t tick = name.find('`');
  if (tick == std::string_view::npos) return {};
  size_t open = name.find('[', tick);
  // An empty bracket after the tick is an array suffix, not an argument list.
  if (open == std::string_view::npos || open + 1 >= name.size() || name[open + 1] == ']') return {};
  std::vector<std::string> args;
  size_t i = open + 1;
  while (i < name.size()) {
    if (name[i] == '[') {
      // A bracketed, possibly qualified argument.
      int depth = 1;
      size_t start = i + 1;
      size_t j = start;
      for (; j < name.size() && depth > 0; ++j) {
        if (name[j] == '[')
          ++depth;
        else if (name[j] == ']')
          --depth;
      }
      if (depth != 0) return {};
      // j is one past the closing bracket. In "A`1[[B, x]]" start is 5 and j is 10, giving the 4
      // characters "B, x".
      args.emplace_back(TrimSpaces(name.substr(start, j - 1 - start)));
      i = j;
    } else {
      // A bare argument up to the next ',' or ']' at this level.
      size_t j = i;
      // Tracks brackets within the argument, so "X[,]" stays whole.
      int depth = 0;
      for (; j < name.size(); ++j) {
        if (name[j] == '[')
          ++depth;
        else if (name[j] == ']') {
          if (depth == 0) break;
          --depth;
        } else if (name[j] == ',' && depth == 0) {
          break;
        }
      }
      if (j >= name.size()) return {};
      args.emplace_back(TrimSpaces(name.substr(i, j - i)));
      i = j;
    }
    if (i >= name.size()) return {};
    if (name[i] == ',') {
      ++i;
      while (i < name.size() && name[i] == ' ') ++i;
      continue;
    }
    // Whatever follows the list, such as "[]", is ignored.
    if (name[i] == ']') return args;
    return {};
  }
  // Reached when the name ends right after a comma.
  return {};
}

bool SameType(std::string_view a, std::string_view b) { return Canonical(a) == Canonical(b); }

}  // namespace engine::nrbf
