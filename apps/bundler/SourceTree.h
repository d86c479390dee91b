#pragma once
// The files below a folder, by "/"-separated relative path in byte order, and
// the path patterns a bundle description uses to pick them.

#include <string>
#include <string_view>
#include <vector>

namespace bundler {

// Regular files below root, relative, sorted. Empty when root is not a folder.
std::vector<std::string> ListFiles(const std::string& root);

// Matches a relative path against a pattern: "*" and "?" within one path
// segment, "**" as a whole segment for any number of segments.
bool MatchPath(std::string_view pattern, std::string_view path);

// A relative "/"-separated path that stays below its root: not empty, not
// absolute, no "." or ".." segment, no empty segment, no backslash.
bool IsSafeRelativePath(std::string_view path);

}  // namespace bundler
