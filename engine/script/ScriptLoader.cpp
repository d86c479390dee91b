/*
 * Finds scripts by name through an ordered list of patterns and loads them as chunks, for require,
 * dofile and loadfile alike. Install hooks these three up with the loader's address as an upvalue,
 * so the loader must stay in place while scripts can call them. All three go through Load, which
 * asks Find for a file and then tries the support scripts.
 */
#include "engine/script/ScriptLoader.h"

#include "engine/core/FileUtil.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptVM.h"
#include "engine/script/SupportScripts.h"

#include <lua.hpp>

namespace engine::script {
namespace {

std::string_view StripExtension(std::string_view name) {
  return fs::EndsWith(name, ".lua") ? name.substr(0, name.size() - 4) : name;
}

const ScriptLoader& Up(lua_State* L) {
  return *static_cast<const ScriptLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// package.loaders entry: returns the chunk, or a message for require's report.
int Searcher(lua_State* L) {
  // Module dots become directories: "ui.Main" is looked up as "ui/Main".
  std::string name = luaL_checkstring(L, 1);
  for (char& c : name)
    if (c == '.') c = '/';
  std::string error;
  if (!Up(L).Load(L, name, &error)) lua_pushstring(L, ("\n\t" + error).c_str());
  return 1;
}

int DoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  bool loaded;
  {
    // The string ends with this block because lua_error may jump past destructors; the message is
    // already on the Lua stack.
    std::string error;
    loaded = Up(L).Load(L, name, &error);
    if (!loaded) lua_pushstring(L, error.c_str());
  }
  if (!loaded) return lua_error(L);
  // The results take the chunk's place. With the name at 1 and the chunk at 2, base is 1; three
  // results raise the top to 4, so 3 are returned.
  int base = lua_gettop(L) - 1;
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

// Unlike DoFile, reports a failed load as nil plus the message instead of raising it.
int LoadFile(lua_State* L) {
  std::string error;
  const char* name = luaL_checkstring(L, 1);
  if (Up(L).Load(L, name, &error)) return 1;
  lua_pushnil(L);
  lua_pushstring(L, error.c_str());
  return 2;
}

}  // namespace

// A plain directory "scripts" becomes "scripts/?.lua". Adding a known pattern again moves it to
// the front or back rather than listing it twice.
void ScriptLoader::Add(const std::string& entry, bool first) {
  std::string pattern = entry.find('?') != std::string::npos ? entry : entry + "/?.lua";
  std::erase(entries_, pattern);
  if (first)
    entries_.insert(entries_.begin(), pattern);
  else
    entries_.push_back(pattern);
  SyncPackagePath();
}

std::optional<std::string> ScriptLoader::Find(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  // An absolute path is taken exactly as given: no patterns, and no extension added or removed.
  if (name.front() == '/') {
    std::string path(name);
    if (fs::Exists(path) && !fs::IsDirectory(path)) return path;
    return std::nullopt;
  }
  // "Main" and "Main.lua" find the same file: the stem "Main" in "scripts/?.lua" gives
  // "scripts/Main.lua". The first pattern that yields an existing file wins.
  std::string_view stem = StripExtension(name);
  for (const std::string& pattern : entries_) {
    std::string path;
    for (char c : pattern) {
      if (c == '?')
        path.append(stem);
      else
        path.push_back(c);
    }
    if (fs::Exists(path) && !fs::IsDirectory(path)) return path;
  }
  return std::nullopt;
}

// On success the chunk is left on the stack; on failure *error is set and nothing is left there. A
// file found on the search path hides a support script of the same name, even when the file fails
// to load.
bool ScriptLoader::Load(lua_State* L, std::string_view name, std::string* error) const {
  if (auto path = Find(name)) {
    auto code = fs::ReadFile(*path);
    if (!code) {
      *error = "cannot read script '" + *path + "'";
      return false;
    }
    // Errors and tracebacks name the script as the scripts name it, not by the
    // device path (which Lua would cut short anyway).
    std::string chunk = name.front() == '/' ? std::string(name) : std::string(StripExtension(name)) + ".lua";
    if (VmInternals::LoadChunk(L, *code, "@" + chunk)) return true;
  } else if (auto support = FindSupportScript(StripExtension(name))) {
    if (VmInternals::LoadChunk(L, *support, "@" + std::string(StripExtension(name)) + ".lua")) return true;
  } else {
    *error = "no script '" + std::string(name) + "' on the search path";
    return false;
  }
  *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load script";
  // LoadChunk left its message on the stack; it is popped only after being copied into *error.
  lua_pop(L, 1);
  return false;
}

// Replaces package.loaders with a new table of two entries, preload and then Searcher, so require
// no longer uses the other stock searchers.
void ScriptLoader::Install(lua_State* L) {
  L_ = L;
  lua_getglobal(L, "package");
  lua_createtable(L, 2, 0);
  lua_getfield(L, -2, "loaders");
  lua_rawgeti(L, -1, 1);  // the preload searcher stays first
  lua_rawseti(L, -3, 1);
  lua_pop(L, 1);
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, Searcher, 1);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "loaders");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);

  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, DoFile, 1);
  lua_setglobal(L, "dofile");
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, LoadFile, 1);
  lua_setglobal(L, "loadfile");
  SyncPackagePath();
}

// Publishes the patterns in search order as package.path. Find reads entries_, so a script that
// assigns package.path does not change where this loader looks.
void ScriptLoader::SyncPackagePath() const {
  if (!L_) return;
  std::string joined;
  for (const auto& e : entries_) {
    if (!joined.empty()) joined += ';';
    joined += e;
  }
  lua_getglobal(L_, "package");
  lua_pushlstring(L_, joined.data(), joined.size());
  lua_setfield(L_, -2, "path");
  lua_pop(L_, 1);
}

}  // namespace engine::script
