#pragma once
// The interned parts of the dotted paths native code calls by ("Network",
// "OnSocket"; "Game.OnInitOK"), kept per VM so a call does not intern its path
// again: a few recent paths by where the caller's strings live (verified by
// content), behind them every path by content. Bounded; dropped with the VM.
// Binding internals.

#include "engine/core/StringMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace engine::script {

class PathCache {
 public:
  // One path: its registry references of interned parts, first to last, and
  // its name for messages ("Network.OnSocket"; ".f" for no module).
  struct Path {
    std::string name;
    std::vector<int> parts;  // empty: the path names nothing
    bool member = false;     // asked for as module and function
    std::string a, b;        // as asked: the whole path (b empty), or module and function
  };

  explicit PathCache(lua_State* L) : L_(L) {}
  PathCache(const PathCache&) = delete;
  PathCache& operator=(const PathCache&) = delete;

  // A whole dotted path: "A.B.f", or "f" for a global. ".f" names nothing.
  const Path& Whole(std::string_view path) { return Find(path, {}, false); }
  // module + "." + function; an empty module names nothing.
  const Path& Member(std::string_view module, std::string_view function) { return Find(module, function, true); }
  // Forgets every path and releases its registry references.
  void Clear();
  // The VM's state is gone: forgets without releasing.
  void Abandon();

 private:
  static constexpr size_t kMaxPaths = 4096;
  static constexpr size_t kRecent = 16;

  // Where a caller's strings were the last time, and the path they named.
  struct Recent {
    const char* a = nullptr;
    const char* b = nullptr;
    const Path* path = nullptr;
  };

  const Path& Find(std::string_view a, std::string_view b, bool member) {
    auto place = reinterpret_cast<uintptr_t>(a.data()) ^ (reinterpret_cast<uintptr_t>(b.data()) << 1);
    Recent& slot = recent_[((place * 0x9e3779b97f4a7c15ull) >> 60) & (kRecent - 1)];
    // Where the strings live picks the slot; what they say decides.
    if (slot.path && slot.a == a.data() && slot.b == b.data() && slot.path->member == member && Same(slot.path->a, a) &&
        Same(slot.path->b, b))
      return *slot.path;
    const Path& found = Lookup(a, b, member);
    slot = Recent{a.data(), b.data(), &found};
    return found;
  }
  static bool Same(const std::string& kept, std::string_view s) {
    if (kept.size() != s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (kept[i] != s[i]) return false;
    return true;
  }
  const Path& Lookup(std::string_view a, std::string_view b, bool member);
  void Intern(Path& path, std::string_view dotted);

  lua_State* L_;
  std::array<Recent, kRecent> recent_{};
  // Whole paths by their text, members by module, then function.
  engine::StringMap<std::unique_ptr<Path>> whole_;
  engine::StringMap<engine::StringMap<std::unique_ptr<Path>>> members_;
  size_t count_ = 0;
};

}  // namespace engine::script
