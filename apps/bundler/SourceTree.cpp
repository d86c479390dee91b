/*
 * Lists the files of a folder and tests relative paths. Pattern matching and the safety check both
 * split paths into segments first, so wildcards cannot cross a slash by accident.
 */
#include "apps/bundler/SourceTree.h"

#include <algorithm>
#include <filesystem>

namespace bundler {
namespace {

std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // Running up to and including the end keeps empty segments: "a/" gives "a" and "", which
  // IsSafeRelativePath relies on to refuse it. The views point into the caller's text.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

bool MatchSegment(std::string_view p, std::string_view s) {
  if (p.empty()) return s.empty();
  if (p[0] == '*') {
    // Tries each length for the star, from nothing to the rest: "*.wav" matches "hit.wav" once the
    // star has taken three characters.
    for (size_t i = 0; i <= s.size(); ++i)
      if (MatchSegment(p.substr(1), s.substr(i))) return true;
    return false;
  }
  if (s.empty()) return false;
  if (p[0] != '?' && p[0] != s[0]) return false;
  return MatchSegment(p.substr(1), s.substr(1));
}

bool MatchSegments(const std::vector<std::string_view>& p, size_t pi, const std::vector<std::string_view>& s,
                   size_t si) {
  if (pi == p.size()) return si == s.size();
  if (p[pi] == "**") {
    for (size_t k = si; k <= s.size(); ++k)
      if (MatchSegments(p, pi + 1, s, k)) return true;
    return false;
  }
  if (si == s.size() || !MatchSegment(p[pi], s[si])) return false;
  return MatchSegments(p, pi + 1, s, si + 1);
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), root, ec).generic_string());
  }
  // Directory iteration has no defined order; callers depend on this one for binary search and
  // repeatable output.
  std::sort(out.begin(), out.end());
  return out;
}

bool MatchPath(std::string_view pattern, std::string_view path) {
  return MatchSegments(Segments(pattern), 0, Segments(path), 0);
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  for (std::string_view seg : Segments(path))
    if (seg.empty() || seg == "." || seg == "..") return false;
  return true;
}

}  // namespace bundler
