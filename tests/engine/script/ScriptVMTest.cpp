// The VM itself: native libraries, the script loader, lookups by dotted path,
// typed calls, script errors, references and closing, with real scripts.

#include "engine/core/GameObject.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptVM.h"
#include "tests/support/ScriptTesting.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using namespace engine::script;
using testing_support::TestEngine;

namespace {

// Drives a script VM from C++ with real scripts and checks what crosses the border in both
// directions. A typical test runs a chunk to define globals, reaches them through dotted paths,
// typed calls or held references, and compares the returned values, the exception or the logged
// warning. Many tests end by checking that the VM's stack top is back at 0, since a leftover value
// would pile up over repeated calls. Reference tests follow the live count through moves, releases
// and closing, and the last test builds its own engine and owner so that a script can drop the VM
// it is running in.
class ScriptVMTest : public ::testing::Test {
 protected:
  std::string ErrorOf(const std::string& code) { return testing_support::ScriptErrorOf(vm, code); }
  // The engine is declared before the VM, so it outlives it and its log is still there when the VM
  // goes away.
  TestEngine engine;
  ScriptVM::Ptr owner = ScriptVM::Create();
  ScriptVM& vm = *owner;
};

TEST_F(ScriptVMTest, TheNativeLibrariesAreReachableThroughRequire) {
  // Called before the chunk, which requires cjson as soon as it runs.
  vm.OpenLibs();
  // The safe decoder's message is reduced to a comparison with nil, so its wording isn't pinned.
  // bit.bxor(6, 3) is 110 xor 011 = 101, which is 5.
  auto r = vm.DoString(R"(
    local cjson, safe = require "cjson", require "cjson.safe"
    local ok = pcall(cjson.decode, "{bad")
    local value, err = safe.decode("{bad")
    return cjson.encode({1, 2}), cjson.decode('{"a":5}').a, ok, value, err ~= nil, bit.bxor(6, 3))");
  // An ASSERT, because the lines below index all six results.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(*r[0].AsString(), "[1,2]");
  EXPECT_EQ(*r[1].AsNumber(), 5);
  EXPECT_EQ(r[2].AsBool(), false) << "cjson raises on bad input";
  EXPECT_TRUE(r[3].IsNil()) << "cjson.safe returns nil and a message instead";
  EXPECT_EQ(r[4].AsBool(), true);
  EXPECT_EQ(*r[5].AsNumber(), 5);
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptVMTest, PrintWritesOneInfoLineToTheEngineLog) {
  vm.DoString("print('a', 1, nil, true)");
  // Values are joined by tabs, and nil and booleans are spelled out as words.
  EXPECT_TRUE(engine.log().Contains("a\t1\tnil\ttrue"));
}

TEST_F(ScriptVMTest, AScriptErrorBecomesAnExceptionCarryingMessageAndTraceback) {
  std::string dir = engine.dir() / "scripts";
  engine.dir().Write("scripts/Broken.lua",
                     "Broken = {}\n"
                     "function Broken.Inner()\n"
                     "  error('boom')\n"
                     "end\n"
                     "function Broken.Outer() Broken.Inner() end\n");
  vm.AddSearchPath(dir);
  vm.DoFile("Broken");
  try {
    vm.GetFunction("Broken.Outer").Call();
    FAIL() << "no exception";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), "Broken.lua:3: boom");
    EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.traceback().find("Broken.lua:5"), std::string::npos) << e.traceback();
    // what() is the message and the traceback joined by a line break, while the two accessors give
    // them separately.
    EXPECT_EQ(std::string(e.what()), e.message() + "\n" + e.traceback());
  }
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptVMTest, MissingFilesSyntaxErrorsAndErrorValuesAreReported) {
  // Each message is compared only as a prefix, since more text may follow, as the colon after "not
  // found" suggests. Errors raised with a table or nil carry no "chunk:1:" position, because Lua
  // adds one only to string messages.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"dofile('Missing')", "no script 'Missing' on the search path"},
      {"x = = 1", "chunk:1: unexpected symbol near '='"},
      {"error({})", "(error object is a table value)"},
      {"error(nil)", "nil"},
      {"require 'nothing.here'", "chunk:1: module 'nothing.here' not found:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string message = ErrorOf(c.code);
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
  }
  // The C++ entry point reports a missing file by the same exception type as a failing script.
  EXPECT_THROW(vm.DoFile("Missing"), ScriptError);
}

TEST_F(ScriptVMTest, TheSearchPathIsWalkedInOrderAndTheFirstFileWins) {
  // mod exists in both directories with different results, so the returned letter tells which file
  // was taken.
  engine.dir().Write("a/mod.lua", "return 'a'");
  engine.dir().Write("b/mod.lua", "return 'b'");
  engine.dir().Write("b/sub/deep.lua", "return 'deep'");
  vm.AddSearchPath(engine.dir() / "a");
  vm.AddSearchPath(engine.dir() / "b");
  // Four ways to load agree on the path: require turns the dot in sub.deep into a directory,
  // dofile accepts a name with its extension, and loadfile returns a function that still has to be
  // called.
  auto r = vm.DoString("return require 'mod', require 'sub.deep', dofile 'sub/deep.lua', loadfile('mod')()");
  EXPECT_EQ(r, (std::vector<ScriptValue>{"a", "deep", "deep", "a"}));
  EXPECT_EQ(vm.FindFile("mod"), engine.dir() / "a/mod.lua");

  // b is already on the path. Adding it first moves it to the front instead of listing it twice,
  // so two entries remain and mod now resolves to b.
  vm.AddSearchPathFirst(engine.dir() / "b");
  // A name that already ends in .lua finds the same file as the bare one.
  EXPECT_EQ(vm.FindFile("mod.lua"), engine.dir() / "b/mod.lua");
  EXPECT_EQ(vm.searchPath(), (std::vector<std::string>{engine.dir() / "b/?.lua", engine.dir() / "a/?.lua"}));
  // package.path mirrors the search path, joined by semicolons. In the expected value / binds
  // tighter than +, so two complete paths are concatenated.
  EXPECT_EQ(*vm.DoString("return package.path")[0].AsString(), engine.dir() / "b/?.lua;" + engine.dir() / "a/?.lua");
  EXPECT_EQ(*vm.DoString("return package.cpath")[0].AsString(), "") << "no native modules from disk";
}

TEST_F(ScriptVMTest, AFileOnTheSearchPathReplacesASupportScriptOfTheSameName) {
  // FindFile looks only at the search path, so it misses the support script that require still
  // finds.
  EXPECT_FALSE(vm.FindFile("engine/event"));
  EXPECT_EQ(*vm.DoString("return type(require 'engine/event')")[0].AsString(), "table");
  engine.dir().Write("s/engine/event.lua", "return 'mine'");
  vm.AddSearchPath(engine.dir() / "s");
  // require caches by name. Without clearing package.loaded it would return the table from the
  // first load and never look at the new file.
  EXPECT_EQ(*vm.DoString("package.loaded['engine/event'] = nil return require 'engine/event'")[0].AsString(), "mine");
}

TEST_F(ScriptVMTest, LookupsByDottedPathFindFunctionsAndTablesAndLogTheirMisses) {
  // Derived inherits through an __index table and Proxy through an __index function, so the cases
  // below show that each step of a path honours metamethods.
  vm.DoString(R"(
    Game = {value = 3, Sub = {Deep = function() end}}
    function Game.OnInitOK() end
    function Top() end
    Base = {Inherited = function() end}
    Derived = setmetatable({}, {__index = Base})
    Proxy = setmetatable({}, {__index = function(_, k) return k == 'Sub' and Game.Sub or nil end}))");
  struct Case {
    const char* path;
    bool table;
    bool found;
    // The exact warning expected, or null when the lookup must log nothing at all.
    const char* miss;
  } cases[] = {
      {"Game.OnInitOK", false, true, nullptr},
      {"Game.Sub.Deep", false, true, nullptr},
      {"Top", false, true, nullptr},
      {"Game.Missing", false, false, "Lua function Game.Missing not found"},
      {"Nope.Function", false, false, "Lua function Nope.Function not found"},
      {"Game.value", false, false, "Lua function Game.value not found"},
      {"Game.value.x", false, false, "Lua function Game.value.x not found"},
      {"Game", true, true, nullptr},
      {"Game.Sub", true, true, nullptr},
      {"Game.OnInitOK", true, false, "Lua table Game.OnInitOK not found"},
      {"Derived.Inherited", false, true, nullptr},
      {"Proxy.Sub.Deep", false, true, nullptr},
      {"Proxy.Sub", true, true, nullptr},
      {"Proxy.Other", true, false, "Lua table Proxy.Other not found"},
      {".Top", false, false, "Lua function .Top not found"},
      {"Game..OnInitOK", false, false, "Lua function Game..OnInitOK not found"},
      {"Game.", true, false, "Lua table Game. not found"},
      {"", false, false, "Lua function  not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each case, so that a warning can't be credited to the wrong path.
    engine.log().Clear();
    // The kind asked for matters: Game.OnInitOK is found as a function but is a miss as a table.
    // Stepping through the number in Game.value.x is a plain miss too, and empty segments are not
    // skipped, so .Top doesn't reach the global Top.
    bool found = c.table ? static_cast<bool>(vm.GetTable(c.path)) : static_cast<bool>(vm.GetFunction(c.path));
    EXPECT_EQ(found, c.found);
    if (c.miss)
      EXPECT_EQ(engine.log().Texts(LogLevel::Warning), std::vector<std::string>{c.miss});
    else
      EXPECT_TRUE(engine.log().Texts().empty());
  }
  engine.log().Clear();
  EXPECT_FALSE(vm.GetFunction("Game.Missing", false));
  EXPECT_TRUE(engine.log().Texts().empty()) << "misses are silent when asked";
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptVMTest, ALookupThatRaisesIsAMissSoAStrictGlobalTableRaisesNothing) {
  // From here on, reading an undefined global raises inside the lookup. Neither call may let that
  // escape as an exception.
  vm.DoString("setmetatable(_G, {__index = function(_, k) error('undefined global ' .. k) end})");
  EXPECT_FALSE(vm.GetFunction("Undefined.Thing"));
  EXPECT_FALSE(vm.CallFunction("Undefined.Thing", {}));
}

TEST_F(ScriptVMTest, TypedArgumentsArriveInOrderAndResultsComeBackTyped) {
  GameObject* go = GameObject::Create("Thing");
  // Echo returns its argument count first, so argument i comes back at index i + 1. select('#')
  // also counts nil, so the null among the arguments isn't lost.
  vm.DoString(R"(
    function Echo(...) return select('#', ...), ... end
    function Describe(v, arr, bytes)
      return type(v), getmetatable(v) == Engine.Vector3, #arr, arr[2], #bytes, bytes:byte(2)
    end)");
  // The string is built with an explicit length of 3 because a plain literal would end at its
  // embedded zero byte.
  std::vector<ScriptValue> args = {1.5,
                                   true,
                                   std::string("x\0y", 3),
                                   nullptr,
                                   Vector2(1, 2),
                                   Vector3(1, 2, 3),
                                   Color(1, 0, 0, 0.5f),
                                   go,
                                   std::vector<int>{4, 5, 6},
                                   std::vector<uint8_t>{0, 7, 255}};
  auto results = vm.CallFunction("Echo", args);
  ASSERT_TRUE(results);
  // Ten arguments and the leading count make eleven results.
  ASSERT_EQ(results->size(), args.size() + 1);
  EXPECT_EQ(*(*results)[0].AsNumber(), static_cast<double>(args.size()));
  for (size_t i = 0; i < args.size(); ++i) {
    SCOPED_TRACE(i);
    // The int vector at index 8 comes back as a reference to a script table, so it can't be
    // compared with the vector that went in.
    if (i == 8) {
      ASSERT_TRUE((*results)[i + 1].AsTable()) << "arrays come back as table references";
    } else if (i == 9) {
      EXPECT_EQ((*results)[i + 1], ScriptValue(std::string("\0\7\xff", 3))) << "byte buffers travel as strings";
    } else {
      EXPECT_EQ((*results)[i + 1], args[i]);
    }
  }
  // Result 8 is argument 7, the game object, and it must be the very same pointer.
  EXPECT_EQ((*results)[8].AsObject(), go);

  // Script arrays and byte positions count from 1, so arr[2] is "b" and byte(2) is the second
  // byte, 2.
  auto described =
      vm.GetFunction("Describe")
          .CallResults(Vector3(1, 2, 3), std::vector<std::string>{"a", "b"}, std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(described, (std::vector<ScriptValue>{"table", true, 2, "b", 3, 2}));
  // CallAs converts the first result and drops the rest: Echo returns 1 and "ignored", and only
  // the 1 is used.
  EXPECT_EQ(vm.GetFunction("Echo").CallAs<int>("ignored"), 1);
  EXPECT_EQ(vm.GetFunction("Echo").CallAs<std::optional<int>>(), 0);
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptVMTest, CallFunctionAnswersNothingForAMissingFunction) {
  vm.DoString("Network = {}");
  // The dotted form and the module-and-name form build the same path, so both misses log the same
  // text.
  EXPECT_FALSE(vm.CallFunction("Network.OnSocket", {}));
  EXPECT_FALSE(vm.CallFunction("Network", "OnSocket", {}));
  EXPECT_EQ(
      engine.log().Texts(LogLevel::Warning),
      (std::vector<std::string>{"Lua function Network.OnSocket not found", "Lua function Network.OnSocket not found"}));
  // The same path was missed a moment ago, so a miss must not be remembered once the function
  // exists.
  vm.DoString("function Network.OnSocket(code, data) return code .. ':' .. tostring(data) end");
  EXPECT_EQ(vm.CallFunction("Network", "OnSocket", std::vector<ScriptValue>{"101", nullptr}),
            std::vector<ScriptValue>{"101:nil"});
}

TEST_F(ScriptVMTest, CallFunctionFindsInheritedFunctionsAndAnEmptyModuleNamesNothing) {
  vm.DoString(R"(
    Base = {} function Base.Who(x) return 'base ' .. x end
    Panel = setmetatable({}, {__index = Base})
    function Top() return 'global' end)");
  EXPECT_EQ(vm.CallFunction("Panel", "Who", std::vector<ScriptValue>{"a"}), std::vector<ScriptValue>{"base a"});
  EXPECT_EQ(vm.CallFunction("Panel.Who", std::vector<ScriptValue>{"b"}), std::vector<ScriptValue>{"base b"});
  EXPECT_EQ(vm.CallFunction("Top", {}), std::vector<ScriptValue>{"global"});
  engine.log().Clear();
  // An empty module still gets its dot, giving .Top, which names nothing even though the global
  // Top was just called successfully.
  EXPECT_FALSE(vm.CallFunction("", "Top", {}));
  EXPECT_FALSE(vm.CallFunction(".Top", {}));
  EXPECT_EQ(engine.log().Texts(LogLevel::Warning),
            (std::vector<std::string>{"Lua function .Top not found", "Lua function .Top not found"}));
  // Panel.Who has already been called through this path, so a kept function would still answer
  // "base a".
  vm.DoString("function Base.Who() return 'replaced' end");
  EXPECT_EQ(vm.CallFunction("Panel", "Who", {}), std::vector<ScriptValue>{"replaced"})
      << "the path is kept, not the function it found";
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptVMTest, AFloodOfPathsDuringALookupLeavesThePathInUseIntact) {
  // The kept paths are bounded; a lookup running script code (here through
  // __index) may meet more new paths than the bound while its own is in use.
  struct Flood {};
  // Each call looks up n new paths, silently, from inside whatever lookup triggered the script
  // code.
  vm.Class<Flood>("Test.Flood").Function("Run", [this](int n) {
    for (int i = 0; i < n; ++i) vm.GetFunction("Flood.f" + std::to_string(i), false);
  });
  // Any key missing from Proxy sets off 5000 nested lookups, so the outer path must survive them
  // to be named correctly in the warning.
  vm.DoString(R"(
    Proxy = setmetatable({}, {__index = function(_, k) Test.Flood.Run(5000) return nil end})
    function Proxy2() return 'still found' end)");
  engine.log().Clear();
  EXPECT_FALSE(vm.GetFunction("Proxy.missing"));
  EXPECT_EQ(engine.log().Texts(LogLevel::Warning), std::vector<std::string>{"Lua function Proxy.missing not found"});
  EXPECT_FALSE(vm.CallFunction("Proxy", "missing", {}));
  // After the floods, an ordinary path must still resolve, on its first use and on repeats.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(vm.CallFunction("Proxy2", {}), std::vector<ScriptValue>{"still found"});
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptVMTest, AReferenceReleasesItsRegistrySlotExactlyOnce) {
  vm.DoString("function F() return 1 end  T = {}");
  ScriptFunction f = vm.GetFunction("F");
  ScriptTable t = vm.GetTable("T");
  EXPECT_TRUE(f.live());
  EXPECT_EQ(vm.liveReferences(), 2u);
  // Moving hands over the slot and leaves the source empty, so the count stays at 2.
  ScriptFunction moved = std::move(f);
  EXPECT_FALSE(f.live());
  EXPECT_TRUE(moved.live());
  EXPECT_EQ(vm.liveReferences(), 2u);
  moved.Release();
  // The second Release, like the one on the moved-from f, finds nothing to give back; the count
  // drops only from 2 to 1.
  moved.Release();
  f.Release();
  EXPECT_FALSE(moved.live());
  EXPECT_EQ(vm.liveReferences(), 1u);
  EXPECT_TRUE(moved.CallResults().empty()) << "a released function calls nothing";
  { ScriptTable scoped = std::move(t); }
  // The table reference was moved into an inner scope, and its destructor released the last slot.
  EXPECT_EQ(vm.liveReferences(), 0u);
}

TEST_F(ScriptVMTest, ReferencesOutliveTheirVmSafelyAndTheCloseReportsThem) {
  // A separate VM, so that it can be closed and destroyed while f and t are still held.
  ScriptVM::Ptr other = ScriptVM::Create();
  other->DoString("function F() end  T = {}  function G() end");
  ScriptFunction f = other->GetFunction("F");
  ScriptTable t = other->GetTable("T");
  ScriptFunction g = other->GetFunction("G");
  g.Release();
  other->Close();
  // Three references were taken and g was released, which leaves f and t to report.
  EXPECT_TRUE(engine.log().Contains("Script VM closed with 2 script references still held"));
  EXPECT_FALSE(f.live());
  EXPECT_FALSE(other->open());
  EXPECT_FALSE(other->GetFunction("F"));
  // From here the VM object itself is gone, and releasing, reading and calling must all turn into
  // harmless no-ops.
  other.reset();
  f.Release();
  EXPECT_TRUE(t.Get("x").IsNil());
  EXPECT_NO_THROW(f.Call());
}

TEST_F(ScriptVMTest, ATableReferenceReadsThroughMetamethodsAndWritesRaw) {
  // Nearly every key is absent, so a metamethod-aware read gets an invented string such as
  // "hello!". Fn has to be stored with rawset because a normal assignment would run __newindex and
  // raise.
  vm.DoString(R"(
    T = setmetatable({}, {
      __index = function(_, k) if k == 'bad' then error('no ' .. k) end return k .. '!' end,
      __newindex = function() error('read-only') end})
    rawset(T, 'Fn', function() return 7 end))");
  ScriptTable t = vm.GetTable("T");
  EXPECT_EQ(t.Get("hello"), ScriptValue("hello!"));
  EXPECT_TRUE(t.RawGet("hello").IsNil());
  EXPECT_EQ(t.GetFunction("Fn").CallAs<int>(), 7);
  EXPECT_FALSE(t.GetFunction("hello")) << "a string is not a function";
  // Succeeds only because it bypasses __newindex.
  t.RawSet("x", 5);
  EXPECT_EQ(t.RawGet("x"), ScriptValue(5));
  try {
    // Unlike a lookup by dotted path, which treats a raising __index as a miss, Get lets the
    // script's error through as an exception.
    t.Get("bad");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_NE(e.message().find("no bad"), std::string::npos);
  }
  EXPECT_EQ(vm.top(), 0);
}

// Holds the owning handle to the VM, so that a script can trigger its release through a native
// function.
struct VmHolder {
  ScriptVM::Ptr vm;
};

TEST(ScriptVMCloseTest, AScriptMayCloseItsOwnVmAndTheCloseWaitsForTheCallToReturn) {
  TestEngine engine;
  // The function registered below captures a raw pointer to the holder. Capturing the shared
  // pointer would let the VM keep its own owner alive.
  auto holder = std::make_shared<VmHolder>();
  holder->vm = ScriptVM::Create();
  // The script makes its owner let go of the VM it runs in: the VM lives on
  // until the script returns.
  holder->vm->Class<VmHolder>("Host").Function("Close", [h = holder.get()] { h->vm.reset(); });
  // Taken before the handle is reset, and not used again after the DoString that closes the VM.
  ScriptVM* vm = holder->vm.get();
  vm->DoString("function F() end");
  ScriptFunction f = vm->GetFunction("F");
  // Host.Close resets the handle in the first statement, yet the script goes on to allocate and
  // fill a table and return its length, 10.
  auto results = vm->DoString("Host.Close() local t = {} for i = 1, 10 do t[i] = i end return #t");
  EXPECT_EQ(results, std::vector<ScriptValue>{10}) << "the script ran to its end";
  EXPECT_FALSE(holder->vm);
  EXPECT_FALSE(f.live()) << "and then the VM was closed and freed";
  EXPECT_TRUE(engine.log().Contains("Script VM closed with 1 script references still held"));
}

}  // namespace
