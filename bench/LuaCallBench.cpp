// Costs of crossing between C++ and scripts, each beside a baseline written
// directly against the Lua C API in the same run:
//   - a call by dotted path with two string arguments, the way the socket
//     command reaches Network.OnSocket (Util.CallMethod: the facade's manager
//     lookup, the argument array built from the strings, the call), and the
//     same call through the script manager with the argument array ready,
//     against the same work written with the C API: the path split at its
//     dots, each part looked up and its type checked, the error handler,
//     pcall, and the results collected;
//   - queued network events dispatched to Network.OnSocket (the network
//     manager's queue, the facade's "DispatchMessage", the socket command,
//     the call) against that same bare call, per event;
//   - a bound C++ member function called from a Lua loop (on an engine
//     component and on a native object), against a raw lua_CFunction doing the
//     same work on a plain userdata;
//   - the memory a live function reference costs.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptVM.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/framework/NotiConst.h"
#include "game/net/NetworkManager.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/Util.h"
#include "game/startup/SocketCommand.h"

#include "bench/AllocationCounter.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using engine::script::ScriptValue;
using engine::script::ScriptVM;

constexpr int kLoop = 1000;  // calls per Lua loop

class Counter : public engine::Behaviour {
  ENGINE_TYPE(Counter)
 public:
  double total = 0;
  void Add(double v) { total += v; }
};

struct NativeCounter {
  double total = 0;
  void Add(double v) { total += v; }
};

// The work of a bound Add, written by hand: check the userdata, read the
// number, call.
int RawAdd(lua_State* L) {
  auto* counter = *static_cast<NativeCounter**>(luaL_checkudata(L, 1, "RawCounter"));
  counter->Add(luaL_checknumber(L, 2));
  return 0;
}

// An engine with the script manager on its host object, as the client has it.
struct World {
  World() {
    engine::Log::ClearSinks();
    engine::DeviceSettings device;
    device.root = "/tmp/client417-bench";
    engine::EngineOptions options;
    options.device = device;
    engine = std::make_unique<engine::Engine>(std::move(options));
    engine::GameObject* host = engine::GameObject::Create("GameManager");
    lua = LuaFramework::AppFacade::Instance().AddManager<LuaFramework::LuaManager>(LuaFramework::ManagerName::Lua);
    counter = host->AddComponent<Counter>();
    net = LuaFramework::AppFacade::Instance().AddManager<LuaFramework::NetworkManager>(
        LuaFramework::ManagerName::Network);
    LuaFramework::AppFacade::Instance().RegisterCommand<LuaFramework::SocketCommand>(
        LuaFramework::NotiConst::DISPATCH_MESSAGE);
    vm = lua->GetLuaState();
    vm->Class<Counter>("Bench.Counter").Base<engine::Behaviour>().Method("Add", &Counter::Add);
    vm->Class<NativeCounter>("Bench.NativeCounter").Method("Add", &NativeCounter::Add);
    vm->DoString(R"(
      Network = {}
      function Network.OnSocket(code, data) end
      function Loop(obj, n) for i = 1, n do obj:Add(i) end end)");
    L = vm->state();

    // The raw counterpart: a userdata holding a pointer, its metatable's
    // __index a table of lua_CFunctions.
    *static_cast<NativeCounter**>(lua_newuserdata(L, sizeof(NativeCounter*))) = &raw;
    luaL_newmetatable(L, "RawCounter");
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rawCounter");
  }
  ~World() { LuaFramework::AppFacade::Shutdown(); }

  // Calls Loop(global obj, kLoop) straight through the C API.
  void RunLoop(const char* global) {
    lua_getglobal(L, "Loop");
    lua_getglobal(L, global);
    lua_pushnumber(L, kLoop);
    if (lua_pcall(L, 2, 0, 0) != 0) {
      std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
      std::abort();
    }
  }

  std::unique_ptr<engine::Engine> engine;
  LuaFramework::LuaManager* lua = nullptr;
  LuaFramework::NetworkManager* net = nullptr;
  ScriptVM* vm = nullptr;
  lua_State* L = nullptr;
  Counter* counter = nullptr;
  NativeCounter raw;
};

World& TheWorld() {
  static World world;
  return world;
}

const std::string kCode = "50101";
const std::string kPayload = R"({"id":7,"name":"mine"})";

void BM_CallMethodByDottedPath(benchmark::State& state) {
  World& w = TheWorld();
  std::array<ScriptValue, 2> args{ScriptValue(kCode), ScriptValue(kPayload)};
  for (auto _ : state) benchmark::DoNotOptimize(LuaFramework::Util::CallMethod("Network", "OnSocket", args));
  benchmark::DoNotOptimize(w.L);
}

// The same with the argument values built for every call (two string copies).
void BM_CallMethodBuildingArguments(benchmark::State& state) {
  for (auto _ : state) {
    std::array<ScriptValue, 2> args{ScriptValue(kCode), ScriptValue(kPayload)};
    benchmark::DoNotOptimize(LuaFramework::Util::CallMethod("Network", "OnSocket", args));
  }
}

void BM_CallFunctionByPath(benchmark::State& state) {
  World& w = TheWorld();
  std::array<ScriptValue, 2> args{ScriptValue(kCode), ScriptValue(kPayload)};
  for (auto _ : state) benchmark::DoNotOptimize(w.lua->CallFunction("Network.OnSocket", args));
}

// What CallFunction("Network.OnSocket", args) does, by hand: split the path at
// its dots, look each part up checking that containers are tables and the last
// a function, call under an error handler, collect what it returns.
std::vector<ScriptValue> BareCall(lua_State* L, std::string_view path, const std::string& code,
                                  const std::string& payload) {
  std::vector<ScriptValue> results;
  int base = lua_gettop(L);
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  lua_remove(L, -2);
  int handler = lua_gettop(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (size_t start = 0;;) {
    size_t dot = path.find('.', start);
    std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || !lua_istable(L, -1)) {
      lua_settop(L, base);
      return results;
    }
    lua_pushlstring(L, part.data(), part.size());
    lua_gettable(L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, base);
    return results;
  }
  int first = lua_gettop(L);
  lua_pushlstring(L, code.data(), code.size());
  lua_pushlstring(L, payload.data(), payload.size());
  if (lua_pcall(L, 2, LUA_MULTRET, handler) != 0) {
    lua_settop(L, base);
    return results;
  }
  for (int i = first; i <= lua_gettop(L); ++i) {
    if (lua_type(L, i) == LUA_TSTRING) {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      results.emplace_back(std::string(s, n));
    } else if (lua_type(L, i) == LUA_TNUMBER) {
      results.emplace_back(lua_tonumber(L, i));
    } else {
      results.emplace_back();
    }
  }
  lua_settop(L, base);
  return results;
}

void BM_CallDirectCApi(benchmark::State& state) {
  lua_State* L = TheWorld().L;
  for (auto _ : state) benchmark::DoNotOptimize(BareCall(L, "Network.OnSocket", kCode, kPayload));
}

// Per event: queued as the connections queue them, then one frame's dispatch.
constexpr int kEvents = 100;

void BM_DispatchToOnSocket(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) LuaFramework::NetworkManager::AddEvent(kCode, kPayload);
    w.net->Update();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_BareCallPerEvent(benchmark::State& state) {
  lua_State* L = TheWorld().L;
  for (auto _ : state)
    for (int i = 0; i < kEvents; ++i) benchmark::DoNotOptimize(BareCall(L, "Network.OnSocket", kCode, kPayload));
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_BoundMethodOnComponent(benchmark::State& state) {
  World& w = TheWorld();
  w.vm->DoString("component = Engine.GameObject.Find('GameManager'):GetComponent('Counter')");
  w.vm->GetTable("_G").RawSet("component", ScriptValue(w.counter));
  for (auto _ : state) w.RunLoop("component");
  state.SetItemsProcessed(state.iterations() * kLoop);
}

void BM_BoundMethodOnNativeObject(benchmark::State& state) {
  World& w = TheWorld();
  w.vm->GetTable("_G").RawSet("native", ScriptValue(std::make_shared<NativeCounter>()));
  for (auto _ : state) w.RunLoop("native");
  state.SetItemsProcessed(state.iterations() * kLoop);
}

void BM_RawCFunction(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) w.RunLoop("rawCounter");
  state.SetItemsProcessed(state.iterations() * kLoop);
}

BENCHMARK(BM_CallMethodByDottedPath);
BENCHMARK(BM_CallMethodBuildingArguments);
BENCHMARK(BM_CallFunctionByPath);
BENCHMARK(BM_CallDirectCApi);
BENCHMARK(BM_DispatchToOnSocket);
BENCHMARK(BM_BareCallPerEvent);
BENCHMARK(BM_BoundMethodOnComponent);
BENCHMARK(BM_BoundMethodOnNativeObject);
BENCHMARK(BM_RawCFunction);

// Registry and holder memory of n live references to script functions.
void PrintReferenceMemory() {
  World& w = TheWorld();
  constexpr int n = 100000;
  w.vm->DoString("fns = {} for i = 1, 100000 do fns[i] = function() return i end end");
  std::vector<engine::script::ScriptFunction> held;
  held.reserve(n);
  w.vm->Collect();
  size_t vmBefore = w.vm->memoryBytes();
  size_t heapBefore = bench::g_allocatedBytes.load();
  lua_State* L = w.L;
  lua_getglobal(L, "fns");
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    held.push_back(engine::script::ScriptFunction::FromStack(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  w.vm->Collect();
  double vmPerRef = static_cast<double>(w.vm->memoryBytes() - vmBefore) / n;
  double heapPerRef = static_cast<double>(bench::g_allocatedBytes.load() - heapBefore) / n;
  std::printf(
      "memory per live function reference: %.1f bytes of VM registry + %zu bytes of holder "
      "(other heap: %.1f bytes)\n",
      vmPerRef, sizeof(engine::script::ScriptFunction), heapPerRef);
  size_t sharedBefore = bench::g_allocatedBytes.load();
  auto shared = std::make_shared<engine::script::ScriptFunction>(std::move(held.back()));
  std::printf("a function a binding hands to native code (shared holder): %zu bytes of heap\n",
              bench::g_allocatedBytes.load() - sharedBefore);
  held.clear();
}

}  // namespace

int main(int argc, char** argv) {
  bench::TimeReporter reporter;
  bench::RunMedians(argc, argv, reporter);
  std::printf("\n");
  reporter.PrintRatio("Util.CallMethod with two strings, arguments ready / direct C API", "BM_CallMethodByDottedPath",
                      "BM_CallDirectCApi", "at most 1.5x");
  reporter.PrintRatio("Util.CallMethod building its two string arguments each call / direct C API",
                      "BM_CallMethodBuildingArguments", "BM_CallDirectCApi", "no goal; shows the copies");
  reporter.PrintRatio("LuaManager.CallFunction by dotted path, arguments ready / direct C API", "BM_CallFunctionByPath",
                      "BM_CallDirectCApi", "at most 1.5x");
  reporter.PrintRatio("queued events dispatched to Network.OnSocket / bare script call, per event",
                      "BM_DispatchToOnSocket", "BM_BareCallPerEvent", "at most 2x");
  reporter.PrintRatio("bound member function on a component / raw lua_CFunction", "BM_BoundMethodOnComponent",
                      "BM_RawCFunction", "at most 2x");
  reporter.PrintRatio("bound member function on a native object / raw lua_CFunction", "BM_BoundMethodOnNativeObject",
                      "BM_RawCFunction", "at most 2x");
  PrintReferenceMemory();
  return 0;
}
