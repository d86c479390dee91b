/*
 * Turns dotted paths into registry references of their interned parts and keeps the results.
 * Lookup searches the map for that kind of path and on a miss builds a Path, which Intern fills.
 * Callers hold bare references to stored Paths, so these go all at once, in Abandon, which Clear
 * calls after releasing the registry references.
 */
#include "engine/script/PathCache.h"

#include <lua.hpp>

namespace engine::script {
namespace {

// A plain loop beats a library call on these short names.
size_t FindDot(std::string_view s, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] == '.') return i;
  return std::string_view::npos;
}

}  // namespace

const PathCache::Path& PathCache::Lookup(std::string_view a, std::string_view b, bool member, bool idle) {
  if (member) {
    auto outer = members_.find(a);
    if (outer != members_.end())
      if (auto inner = outer->second.find(b); inner != outer->second.end()) return *inner->second;
  } else if (auto it = whole_.find(a); it != whole_.end()) {
    return *it->second;
  }
  // Scripts may build paths of their own: the cache stays bounded.
  bool full = count_ >= kMaxPaths;
  // Clearing destroys paths found earlier, so it waits for an idle VM; until then new paths go to
  // overflow_ and are not counted.
  if (full && idle) {
    Clear();
    full = false;
  }
  auto path = std::make_unique<Path>();
  path->member = member;
  path->a = std::string(a);
  path->b = std::string(b);
  if (member) {
    path->name = path->a + "." + path->b;
    // No module is no table: ".f", not the global f.
    if (!a.empty()) {
      Intern(*path, a);
      // A module such as "A..B" leaves no parts; adding b would then name the global b.
      if (!path->parts.empty()) Intern(*path, b);
    }
  } else {
    path->name = path->a;
    Intern(*path, a);
  }
  // The Path stays put on the heap when its owner moves into a container, so this reference
  // remains good.
  const Path& kept = *path;
  if (full) {
    overflow_.push_back(std::move(path));
    return kept;
  }
  ++count_;
  if (member)
    members_[path->a].emplace(path->b, std::move(path));
  else
    whole_.emplace(path->a, std::move(path));
  return kept;
}

// Adds one reference per part: "A.B.f" gives A, B, f. An empty part, as in "A..f" or "A.", drops
// everything gathered so far, the module's parts included.
void PathCache::Intern(Path& path, std::string_view dotted) {
  for (size_t start = 0;;) {
    size_t dot = FindDot(dotted, start);
    std::string_view part = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) {
      // An empty part names nothing.
      for (int ref : path.parts) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
      path.parts.clear();
      return;
    }
    lua_pushlstring(L_, part.data(), part.size());
    path.parts.push_back(luaL_ref(L_, LUA_REGISTRYINDEX));
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

void PathCache::Clear() {
  auto release = [&](const Path& p) {
    for (int ref : p.parts) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
  };
  for (const auto& [text, path] : whole_) release(*path);
  for (const auto& [module, functions] : members_)
    for (const auto& [function, path] : functions) release(*path);
  for (const auto& path : overflow_) release(*path);
  Abandon();
}

void PathCache::Abandon() {
  // The slots point at Paths destroyed below, so they must be emptied too.
  recent_.fill(Recent{});
  whole_.clear();
  members_.clear();
  overflow_.clear();
  count_ = 0;
}

}  // namespace engine::script
