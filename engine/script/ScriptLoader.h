#pragma once
// The VM's script file lookup, behind require, dofile, loadfile and
// ScriptVM::DoFile. Entries are tried in order: each is a template whose "?" is
// replaced by the script name ("Game/Main"; require turns the dots of a module
// name into "/"), and the first existing file wins. The layer's own support
// scripts come after every entry, so scripts on the search path can replace
// them. Only Lua source files are loaded: no native modules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace engine::script {

class ScriptLoader {
 public:
  // "dir" stands for "dir/?.lua"; an entry with "?" is used as it is.
  void Add(const std::string& entry, bool first);
  const std::vector<std::string>& entries() const { return entries_; }

  // The file a script name ("Game/Main" or "Game/Main.lua"; an absolute path is
  // taken as it is) resolves to.
  std::optional<std::string> Find(std::string_view name) const;
  // Loads the script name resolves to (a file, else a support script) and
  // leaves its chunk on L's stack, named after the script ("Game/Main.lua"). On failure pushes nothing, sets *error and
  // returns false.
  bool Load(lua_State* L, std::string_view name, std::string* error) const;

  // Replaces require's searchers, dofile and loadfile of L by this lookup and
  // keeps package.path showing the entries.
  void Install(lua_State* L);

 private:
  void SyncPackagePath() const;

  std::vector<std::string> entries_;
  lua_State* L_ = nullptr;
};

}  // namespace engine::script
