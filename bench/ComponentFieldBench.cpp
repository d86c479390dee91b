// What a field of an engine component costs scripts: reading and writing a
// text's fontSize (an engine object three classes below the field's owner
// would be Graphic.color; fontSize is Text's own) and a graphic's color
// through the engine bindings, each beside a raw lua_CFunction doing the same
// work on a plain userdata (__index / __newindex comparing the key, then the
// call). Goal: at most 2x the raw cost.

#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptVM.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLoop = 1000;  // field accesses per Lua loop

// The userdata holds one Text pointer, hence the second dereference. luaL_checkudata raises a Lua
// error unless argument 1 carries the "RawText" metatable, so the raw side pays for a type check
// as well.
engine::Text* RawText(lua_State* L) { return *static_cast<engine::Text**>(luaL_checkudata(L, 1, "RawText")); }

int RawIndex(lua_State* L) {
  engine::Text* t = RawText(L);
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "fontSize") == 0) {
    lua_pushnumber(L, t->fontSize());
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// Lua calls this with the userdata, the key and the new value. An unknown key raises an error
// here, while RawIndex answers nil.
int RawNewIndex(lua_State* L) {
  engine::Text* t = RawText(L);
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "fontSize") == 0) {
    t->set_fontSize(static_cast<int>(luaL_checknumber(L, 3)));
    return 0;
  }
  return luaL_error(L, "no member %s", key);
}

// Members are destroyed in reverse order, so the script VM goes before the engine whose objects
// its scripts refer to.
struct World {
  World() {
    engine::Log::ClearSinks();
    engine::DeviceSettings device;
    device.root = "/tmp/client417-bench";
    engine::EngineOptions options;
    options.device = device;
    engine = std::make_unique<engine::Engine>(std::move(options));
    engine::RegisterEngineTypes();
    // The object has to exist before the chunk below runs, because the chunk looks it up by the
    // name "Label".
    auto* go = engine::GameObject::Create("Label", nullptr, std::make_unique<engine::RectTransform>());
    text = go->AddComponent<engine::Text>();
    owner = engine::script::ScriptVM::Create();
    owner->Start();
    L = owner->state();
    // The functions take the object as a parameter, so the bound and raw runs execute the same Lua
    // loop. Write cycles through 10 to 17 (i = 7 gives 17, i = 8 gives 10), so no two consecutive
    // writes store the same value.
    owner->DoString(R"(
      label = GameObject.Find("Label"):GetComponent("Text")
      function Read(obj, n) local s = 0 for i = 1, n do s = s + obj.fontSize end return s end
      function Write(obj, n) for i = 1, n do obj.fontSize = 10 + i % 8 end end
      function ReadColor(obj, n) local c for i = 1, n do c = obj.color end return c end)");
    *static_cast<engine::Text**>(lua_newuserdata(L, sizeof(engine::Text*))) = text;
    // The name must match the one RawText checks. The new metatable sits above the userdata on the
    // stack; lua_setmetatable pops it and lua_setglobal then pops the userdata, leaving the stack
    // balanced.
    luaL_newmetatable(L, "RawText");
    lua_pushcfunction(L, RawIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, RawNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rawLabel");
  }

  void Loop(const char* fn, const char* global) {
    lua_getglobal(L, fn);
    lua_getglobal(L, global);
    lua_pushnumber(L, kLoop);
    // Asking for 0 results drops the function's return value, so the stack does not grow over many
    // iterations.
    if (lua_pcall(L, 2, 0, 0) != 0) {
      std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
      std::abort();
    }
  }

  std::unique_ptr<engine::Engine> engine;
  engine::Text* text = nullptr;
  engine::script::ScriptVM::Ptr owner;
  lua_State* L = nullptr;
};

// Built on the first call and shared by the benchmarks, so the text keeps the font size the last
// write left.
World& TheWorld() {
  static World world;
  return world;
}

void BM_BoundFieldRead(benchmark::State& state) {
  for (auto _ : state) TheWorld().Loop("Read", "label");
  // One iteration is kLoop accesses: 50 microseconds per iteration means 50 ns per access, loop
  // overhead included.
  state.SetItemsProcessed(state.iterations() * kLoop);
}
void BM_RawFieldRead(benchmark::State& state) {
  for (auto _ : state) TheWorld().Loop("Read", "rawLabel");
  state.SetItemsProcessed(state.iterations() * kLoop);
}
void BM_BoundFieldWrite(benchmark::State& state) {
  for (auto _ : state) TheWorld().Loop("Write", "label");
  state.SetItemsProcessed(state.iterations() * kLoop);
}
void BM_RawFieldWrite(benchmark::State& state) {
  for (auto _ : state) TheWorld().Loop("Write", "rawLabel");
  state.SetItemsProcessed(state.iterations() * kLoop);
}
// A field two classes up (Graphic.color), returning a value table.
void BM_BoundInheritedColorRead(benchmark::State& state) {
  // This has no raw counterpart, so main prints no ratio for it.
  for (auto _ : state) TheWorld().Loop("ReadColor", "label");
  state.SetItemsProcessed(state.iterations() * kLoop);
}

BENCHMARK(BM_BoundFieldRead);
BENCHMARK(BM_RawFieldRead);
BENCHMARK(BM_BoundFieldWrite);
BENCHMARK(BM_RawFieldWrite);
BENCHMARK(BM_BoundInheritedColorRead);

}  // namespace

int main(int argc, char** argv) {
  bench::TimeReporter reporter;
  bench::RunMedians(argc, argv, reporter);
  std::printf("\n");
  // The names must match the registered functions, or nothing is printed. Medians of 60 and 40
  // microseconds would print 1.50x; the goal is only shown and does not affect the exit status.
  reporter.PrintRatio("Text.fontSize read, bound / raw lua_CFunction", "BM_BoundFieldRead", "BM_RawFieldRead",
                      "at most 2x");
  reporter.PrintRatio("Text.fontSize write, bound / raw lua_CFunction", "BM_BoundFieldWrite", "BM_RawFieldWrite",
                      "at most 2x");
  return 0;
}
