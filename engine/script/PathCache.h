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
#include <cstring>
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
  // idle: no script code of the VM runs, so no path found before is in use
  // and a full cache may start over; otherwise every path found stays valid.
  const Path& Whole(std::string_view path, bool idle) { return Find(path, {}, false, idle); }
  // module + "." + function; an empty module names nothing.
  const Path& Member(std::string_view module, std::string_view function, bool idle) {
    return Find(module, function, true, idle);
  }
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

  const Path& Find(std::string_view a, std::string_view b, bool member, bool idle) {
    auto place = reinterpret_cast<uintptr_t>(a.data()) ^ (reinterpret_cast<uintptr_t>(b.data()) << 1);
    Recent& slot = recent_[((place * 0x9e3779b97f4a7c15ull) >> 60) & (kRecent - 1)];
    // Where the strings live picks the slot; what they say decides.
    if (slot.path && slot.a == a.data() && slot.b == b.data() && slot.path->member == member && Same(slot.path->a, a) &&
        Same(slot.path->b, b))
      return *slot.path;
    const Path& found = Lookup(a, b, member, idle);
    slot = Recent{a.data(), b.data(), &found};
    return found;
  }
  // Equal contents, compared a word at a time: these are short names checked
  // on every call.
  static bool Same(const std::string& kept, std::string_view s) {
    size_t n = s.size();
    if (kept.size() != n) return false;
    const char* a = kept.data();
    const char* b = s.data();
    if (n >= 8) {
      for (size_t i = 0; i + 8 <= n; i += 8)
        if (Word<uint64_t>(a + i) != Word<uint64_t>(b + i)) return false;
      return Word<uint64_t>(a + n - 8) == Word<uint64_t>(b + n - 8);
    }
    if (n >= 4) return Word<uint32_t>(a) == Word<uint32_t>(b) && Word<uint32_t>(a + n - 4) == Word<uint32_t>(b + n - 4);
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  template <class W>
  static W Word(const char* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  const Path& Lookup(std::string_view a, std::string_view b, bool member, bool idle);
  void Intern(Path& path, std::string_view dotted);

  lua_State* L_;
  std::array<Recent, kRecent> recent_{};
  // Whole paths by their text, members by module, then function.
  engine::StringMap<std::unique_ptr<Path>> whole_;
  engine::StringMap<engine::StringMap<std::unique_ptr<Path>>> members_;
  // Paths found while the cache was full and in use: kept until it starts over.
  std::vector<std::unique_ptr<Path>> overflow_;
  size_t count_ = 0;
};

}  // namespace engine::script
