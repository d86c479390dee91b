// Class registration: module paths, functions and overloads, properties and
// constants, constructors, inheritance, engine objects as weak handles,
// enumerations, all exercised from Lua snippets in a real VM.

#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptVM.h"
#include "tests/support/ScriptTesting.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

using namespace engine;
using namespace engine::script;
using testing_support::TestEngine;

namespace {

// A native class (not an engine object); counts live instances.
struct Counter {
  // Both statics are shared by all tests in the process and are never reset. Tests therefore
  // compare alive with a value saved earlier and set limit before they read it.
  static inline int alive = 0;
  static inline int limit = 10;
  explicit Counter(int start = 0) : value(start) { ++alive; }
  // Copies count too, because each of them runs the destructor later. Declaring this constructor
  // also means there is no implicit move, so a moved Counter is counted as a copy.
  Counter(const Counter& o) : value(o.value), step(o.step) { ++alive; }
  ~Counter() { --alive; }
  int value = 0;
  int step = 1;
  void Add() { value += step; }
  int Get() const { return value; }
  // Returns a reference so that one binding can serve both reading and writing.
  static int& Limit() { return limit; }
};

// Adds one method of its own, so a test can tell inherited members from those of the derived
// class.
struct LoudCounter : Counter {
  using Counter::Counter;
  std::string Shout() const { return "value " + std::to_string(value); }
};

// An engine component with state that a script can change and read back.
class Probe : public Behaviour {
  ENGINE_TYPE(Probe)
 public:
  int hits = 0;
  void Hit() { ++hits; }
};

class SubProbe : public Probe {
  ENGINE_TYPE(SubProbe)
 public:
  // Callable from a script only if the object arrives as its real class and not as Probe.
  std::string Only() const { return "sub"; }
};

// Derives from a bound class without being bound itself.
class UnboundProbe : public Probe {
  ENGINE_TYPE(UnboundProbe)
};

// The gap at 1 keeps a value from being mistaken for its position in the list.
enum class Mode { Slow = 0, Fast = 2 };

class ScriptClassTest : public ::testing::Test {
 protected:
  // Each test gets a new VM and registers everything again, so a test may add functions to these
  // classes without affecting others. value has only a getter and is therefore read-only, while
  // step is bound as a field and can be written.
  ScriptClassTest() {
    vm.Class<Counter>("Test.Counter")
        .Constructor<>()
        .Constructor<int>()
        .Method("Add", &Counter::Add)
        .Method("Add", [](Counter& c, int n) { c.value += n; })
        .Method("Get", &Counter::Get)
        .Property("value", &Counter::Get)
        .Field("step", &Counter::step)
        .StaticVariable("limit", &Counter::Limit)
        .StaticProperty("alive", [] { return Counter::alive; })
        .Constant("MAX", 100)
        .Function("Throw", []() -> int { throw std::runtime_error("native failure"); });
    vm.Class<LoudCounter>("Test.LoudCounter").Base<Counter>().Constructor<int>().Method("Shout", &LoudCounter::Shout);
    // The Pick overloads share one name and differ in argument count or type, and each returns a
    // word that tells which one ran. NameOf and Same take a pointer, so they accept nil; the Pick
    // overload taking a reference does not.
    vm.Class<Probe>("Test.Probe")
        .Base<Behaviour>()
        .Method("Hit", &Probe::Hit)
        .Property("hits", [](const Probe& p) { return p.hits; })
        .Function("Pick", [](int) { return std::string("number"); })
        .Function("Pick", [](const std::string&) { return std::string("string"); })
        .Function("Pick", [](int, int) { return std::string("two numbers"); })
        .Function("Pick", [](Probe& p) { return "probe " + p.name(); })
        .Function("Pick", [](Vector3 v) { return "vector " + v.ToString(); })
        .Function("NameOf", [](Probe* p) { return p ? p->name() : std::string("nil"); })
        .Function("Same", [](Probe* p) { return p; })
        .Function("AsProbe", [](GameObject& go) -> Probe* { return go.GetComponent<Probe>(); });
    vm.Class<SubProbe>("Test.SubProbe").Base<Probe>().Method("Only", &SubProbe::Only);
    vm.Enum<Mode>("Test.Mode").Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
  }

  std::vector<ScriptValue> Run(const std::string& code) { return vm.DoString(code); }
  std::string ErrorOf(const std::string& code) { return testing_support::ScriptErrorOf(vm, code); }

  // The engine is declared first and so destroyed last, after the VM.
  TestEngine engine;
  ScriptVM::Ptr owner = ScriptVM::Create();
  ScriptVM& vm = *owner;
};

TEST_F(ScriptClassTest, AModulePathPutsTheClassIntoItsModuleTable) {
  // Counter is already bound as Test.Counter. Binding it again puts the same class table under a
  // second path, and the table then goes by the newer name, as the last value shows.
  vm.Class<Counter>("Plain");
  // The tables A and A.B do not exist yet and are created on the way.
  vm.Class<LoudCounter>("A.B.Deep");
  EXPECT_EQ(Run("return type(Test), Test.Counter == Plain, type(A.B.Deep), tostring(Test.Counter)"),
            (std::vector<ScriptValue>{"table", true, "table", "Plain"}));
  // A path cannot lead through a value that is no table, so registration throws instead of
  // overwriting the script's variable.
  Run("Taken = 5");
  EXPECT_THROW(vm.Class<Probe>("Taken.Probe"), std::runtime_error);
}

// Matching goes by the actual Lua type. The string '1' could be converted to a number and the int
// overload was registered first, yet the string overload has to win. A plain table with x and y
// passes as a Vector3 with z = 0.
TEST_F(ScriptClassTest, OverloadsAreChosenByArgumentCountAndTypesInRegistrationOrder) {
  GameObject::Create("P")->AddComponent<Probe>();
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"Test.Probe.Pick(1)", "number"},
      {"Test.Probe.Pick('1')", "string"},
      {"Test.Probe.Pick(1, 2)", "two numbers"},
      {"Test.Probe.Pick(Test.Probe.AsProbe(Engine.GameObject.Find('P')))", "probe P"},
      {"Test.Probe.Pick(Engine.Vector3.New(1, 2, 3))", "vector (1.00, 2.00, 3.00)"},
      {"Test.Probe.Pick({x = 1, y = 2})", "vector (1.00, 2.00, 0.00)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Run(std::string("return ") + c.call), std::vector<ScriptValue>{c.result});
  }
  // No overload takes a boolean, no arguments or three arguments, and nil fits neither a value nor
  // a reference parameter.
  for (const char* call :
       {"Test.Probe.Pick(true)", "Test.Probe.Pick()", "Test.Probe.Pick(1, 2, 3)", "Test.Probe.Pick(nil)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(ErrorOf(call), "invalid arguments to method: Test.Probe.Pick");
  }
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptClassTest, ConstructorsExistOnlyWhereRegisteredAndAMismatchRaisesTheCtorError) {
  EXPECT_EQ(Run("local a, b = Test.Counter.New(), Test.Counter.New(5) return a:Get(), b:Get()"),
            (std::vector<ScriptValue>{0, 5}));
  // Taken after the successful calls, so any difference would come from the refused ones.
  int before = Counter::alive;
  EXPECT_EQ(ErrorOf("Test.Counter.New('five')"), "invalid arguments to ctor method: Test.Counter.New");
  EXPECT_EQ(ErrorOf("Test.Counter.New(1, 2)"), "invalid arguments to ctor method: Test.Counter.New");
  EXPECT_EQ(Counter::alive, before) << "a refused constructor creates nothing";
  // Calling New as a plain function value through pcall has to give the same message as the direct
  // calls.
  EXPECT_EQ(Run("local ok, err = pcall(Test.Counter.New, {}) return ok, err"),
            (std::vector<ScriptValue>{false, "invalid arguments to ctor method: Test.Counter.New"}));
  // Probe registers no constructor, so New is simply absent and the error is Lua's own, with chunk
  // name and line in front.
  EXPECT_EQ(ErrorOf("Test.Probe.New()"), "chunk:1: attempt to call field 'New' (a nil value)");
}

TEST_F(ScriptClassTest, PropertiesConstantsAndStaticVariablesReadAndWriteAsDeclared) {
  // Add uses the step set just before, so value becomes 3 + 4 = 7. The variable c is global
  // because the following chunks use it.
  Run("c = Test.Counter.New(3)  c.step = 4  c:Add()  Test.Counter.limit = 42");
  // Constants can be read through an instance as well as through the class. Reading an unknown
  // member gives nil, while writing one is an error, as the last case below shows.
  EXPECT_EQ(Run("return c.value, c.step, c.MAX, Test.Counter.MAX, c.nothing, Test.Counter.limit"),
            (std::vector<ScriptValue>{7, 4, 100, 100, nullptr, 42}));
  // The script wrote to the C++ variable itself, not to a copy in the class table.
  EXPECT_EQ(Counter::limit, 42);
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {
      {"c.value = 1", "Test.Counter.value is read-only"},
      {"c.MAX = 1", "Test.Counter.MAX is read-only"},
      {"Test.Counter.MAX = 1", "Test.Counter.MAX is read-only"},
      {"Test.Counter.alive = 1", "Test.Counter.alive is read-only"},
      {"c.step = 'many'", "invalid value for Test.Counter.step"},
      {"Test.Counter.limit = {}", "invalid value for Test.Counter.limit"},
      {"c.bogus = 1", "Test.Counter has no member 'bogus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrorOf(c.code), c.error);
  }
  Run("function Test.Counter.Extra() return 'mine' end");
  EXPECT_EQ(Run("return Test.Counter.Extra()"), std::vector<ScriptValue>{"mine"}) << "class tables take new functions";
}

TEST_F(ScriptClassTest, ADerivedClassInheritsMembersAndPassesAsItsBase) {
  // Add and value come from Counter and work on the derived object: 2 + 3 = 5. The constant is
  // found through the derived class table as well.
  EXPECT_EQ(Run("local l = Test.LoudCounter.New(2) l:Add(3) return l:Shout(), l.value, Test.LoudCounter.MAX"),
            (std::vector<ScriptValue>{"value 5", 5, 100}));
  GameObject* go = GameObject::Create("S");
  go->AddComponent<SubProbe>();
  // AsProbe is declared to return Probe*, so Only can be reached only if the binding looks up the
  // real type of the object. The members enabled and gameObject come from further up the chain of
  // bases.
  EXPECT_EQ(Run("local p = Test.Probe.AsProbe(Engine.GameObject.Find('S')) p:Hit() "
                "return p:Only(), p.hits, p.enabled, p.gameObject.name, Test.Probe.NameOf(p)"),
            (std::vector<ScriptValue>{"sub", 1, true, "S", "S"}))
      << "a SubProbe returned as Probe* keeps its own class";
}

TEST_F(ScriptClassTest, AnUnboundDerivedClassTravelsAsItsNearestBoundBase) {
  GameObject::Create("U")->AddComponent<UnboundProbe>();
  // Members are looked up in Probe, while the printed text still names the real native type.
  EXPECT_EQ(Run("local p = Test.Probe.AsProbe(Engine.GameObject.Find('U')) p:Hit() return p.hits, tostring(p)"),
            (std::vector<ScriptValue>{1, "U (UnboundProbe)"}));
}

TEST_F(ScriptClassTest, OneUserdataPerObjectSoEqualityAndTableKeysBehave) {
  GameObject* go = GameObject::Create("P");
  go->AddComponent<Probe>();
  // Lua table keys compare by identity and ignore metamethods, so keys[b] finds the entry only if
  // both lookups return the very same userdata. rawequal checks that directly, since == alone
  // could be satisfied by a metamethod.
  auto r = Run(R"(
    local go = Engine.GameObject.Find('P')
    local a, b = Test.Probe.AsProbe(go), Test.Probe.Same(Test.Probe.AsProbe(go))
    local keys = {[a] = 'first'}
    return rawequal(a, b), a == b, keys[b], a == go.transform, tostring(a), go == Engine.GameObject.Find('P'))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{true, true, "first", false, "P (Probe)", true}));
}

TEST_F(ScriptClassTest, ADestroyedObjectRaisesAClearErrorWhenUsedAndReadsAsNullWhenPassed) {
  GameObject* go = GameObject::Create("P");
  go->AddComponent<Probe>();
  // The globals keep both handles alive past the destruction of their object.
  Run("p = Test.Probe.AsProbe(Engine.GameObject.Find('P'))  g = Engine.GameObject.Find('P')");
  // Destroys at once, so no engine step is needed before the handles are tested.
  Object::DestroyImmediate(go);
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {
      {"p:Hit()", "Test.Probe.Hit: the object has been destroyed"},
      {"return p.hits", "Test.Probe.hits: the object has been destroyed"},
      {"return g.name", "Engine.Object.name: the object has been destroyed"},
      {"g.name = 'x'", "Engine.Object.name: the object has been destroyed"},
      {"g:SetActive(true)", "Engine.GameObject.SetActive: the object has been destroyed"},
  };
  // The message names the class that declares the member: name is reported under Engine.Object,
  // although g is a GameObject.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrorOf(c.code), c.error);
  }
  // Passing a dead handle differs from using it. As a pointer argument it arrives as null, so
  // NameOf answers nil and Same returns nil instead of raising an error.
  EXPECT_EQ(Run("return Test.Probe.NameOf(p), tostring(p), Engine.IsNull(p), Engine.IsNull(nil), Test.Probe.Same(p)"),
            (std::vector<ScriptValue>{"nil", "null", true, true, nullptr}));
}

TEST_F(ScriptClassTest, EnumerationsAreConstantTablesWithIntToEnum) {
  // Names the class again to add one more function to it; the earlier members stay.
  vm.Class<Probe>("Test.Probe").Function("Twice", [](Mode m) { return m == Mode::Fast ? Mode::Slow : Mode::Fast; });
  // There is one userdata per named value, so constants, converted numbers and native results are
  // identical under rawequal. A number without a name still converts and prints as its digits. A
  // plain number is accepted for an enum parameter: 0 is Slow, so Twice(0) returns Fast.
  auto r = Run(R"(
    local M = Test.Mode
    return M.Fast:ToInt(), tostring(M.Fast), rawequal(M.IntToEnum(2), M.Fast), M.IntToEnum(2) == M.Fast,
           tostring(M.IntToEnum(7)), M.Slow == M.Fast, rawequal(Test.Probe.Twice(M.Fast), M.Slow),
           rawequal(Test.Probe.Twice(0), M.Fast))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{2, "Fast", true, true, "7", false, true, true}));
  EXPECT_EQ(ErrorOf("Test.Mode.Fast = 1"), "Test.Mode.Fast is read-only");
}

// The fraction is cut off towards zero before the range is checked. So 2147483647.5 still fits an
// int32 and -0.5 becomes 0 for a uint8, while 2147483648 and 256 are refused. NaN and the
// infinities fit no integer.
TEST_F(ScriptClassTest, NumbersOutsideAnIntegerParameterRangeFailTheCallAndFractionsTruncate) {
  vm.Class<Probe>("Test.Probe")
      .Function("I32", [](int32_t n) { return n; })
      .Function("U8", [](uint8_t n) { return n; })
      .Function("I64", [](int64_t n) { return static_cast<double>(n); });
  struct Case {
    const char* call;
    double result;  // NaN: the call fails
  } cases[] = {
      {"Test.Probe.I32(2.9)", 2},
      {"Test.Probe.I32(-2.9)", -2},
      {"Test.Probe.I32(2147483647)", 2147483647},
      {"Test.Probe.I32(-2147483648)", -2147483648.0},
      {"Test.Probe.I32(2147483647.5)", 2147483647},
      {"Test.Probe.I32(2147483648)", NAN},
      {"Test.Probe.I32(-2147483649)", NAN},
      {"Test.Probe.I32(1e20)", NAN},
      {"Test.Probe.I32(0/0)", NAN},
      {"Test.Probe.I32(1/0)", NAN},
      {"Test.Probe.I32(-1/0)", NAN},
      {"Test.Probe.U8(255)", 255},
      {"Test.Probe.U8(-0.5)", 0},
      {"Test.Probe.U8(256)", NAN},
      {"Test.Probe.U8(-1)", NAN},
      {"Test.Probe.I64(-9223372036854775808)", -9223372036854775808.0},
      {"Test.Probe.I64(9223372036854775808)", NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // NaN marks the failing cases and never equals itself, so it has to be tested with isnan. The
    // prefix Test.Probe. is 11 characters long, and the text from there to the bracket is the
    // method name: I32 for Test.Probe.I32(1e20).
    if (std::isnan(c.result))
      EXPECT_EQ(ErrorOf(c.call), "invalid arguments to method: Test.Probe." +
                                     std::string(c.call).substr(11, std::string(c.call).find('(') - 11));
    else
      EXPECT_EQ(Run(std::string("return ") + c.call), std::vector<ScriptValue>{c.result});
  }
  // Enum conversion follows the same rules as integer parameters: 2.5 is cut to 2, which is Fast,
  // and numbers out of range are refused.
  EXPECT_EQ(Run("return tostring(Test.Mode.IntToEnum(2.5))"), std::vector<ScriptValue>{"Fast"});
  for (const char* call : {"Test.Mode.IntToEnum(1e20)", "Test.Mode.IntToEnum(0/0)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(ErrorOf(call), "invalid arguments to method: Test.Mode.IntToEnum");
  }
  vm.Class<Probe>("Test.Probe").Function("Twice", [](Mode m) { return m; });
  EXPECT_EQ(ErrorOf("Test.Probe.Twice(1e20)"), "invalid arguments to method: Test.Probe.Twice");
}

TEST_F(ScriptClassTest, ANativeExceptionBecomesAScriptErrorTheScriptCanCatch) {
  // The text of the C++ exception becomes the error value as it is, with no chunk name or line in
  // front.
  EXPECT_EQ(Run("local ok, err = pcall(Test.Counter.Throw) return ok, err"),
            (std::vector<ScriptValue>{false, "native failure"}));
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptClassTest, AScriptErrorPassingThroughANativeCallKeepsItsValueAndLogsItsTraceback) {
  // Puts a native frame between the script that raises the error and the pcall that catches it.
  vm.Class<Probe>("Test.Probe").Function("Through", [](ScriptFunction fn) { fn.Call(); });
  // The error value has to cross the C++ frames unchanged: the same table by identity, also
  // through two nested native calls, and a number that stays a number. Level 0 keeps Lua from
  // adding a position, so the text can be compared exactly.
  auto r = Run(R"(
    local value = {code = 7}
    local ok1, e1 = pcall(Test.Probe.Through, function() error(value) end)
    local ok2, e2 = pcall(Test.Probe.Through, function() error("lost", 0) end)
    local ok3, e3 = pcall(Test.Probe.Through, function() Test.Probe.Through(function() error(value) end) end)
    local ok4, e4 = pcall(Test.Probe.Through, function() error(42, 0) end)
    return ok1, rawequal(e1, value), e2, rawequal(e3, value), e4)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{false, true, "lost", true, 42}));
  // The catching script receives only the value, so the place where the error arose would be lost
  // if it were not logged on the way.
  auto warnings = engine.log().Texts(LogLevel::Warning);
  ASSERT_FALSE(warnings.empty());
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(warnings.front().rfind("Script error passing through native code: ", 0), 0u) << warnings.front();
  EXPECT_NE(warnings.front().find("stack traceback:"), std::string::npos) << "the inner traceback goes to the log";
  EXPECT_EQ(vm.top(), 0);
}

TEST_F(ScriptClassTest, ANativeObjectIsSharedBetweenScriptsAndNativeCode) {
  auto counter = std::make_shared<Counter>(9);
  // Keep stores its argument in a global, which gives the script a hold on the object beyond the
  // call.
  Run("function Keep(c) kept = c return c end");
  auto back = vm.GetFunction("Keep").CallAs<ScriptValue>(counter);
  EXPECT_EQ(back.AsNative<Counter>(), counter) << "the same object comes back";
  // Saved while the native pointer, the returned value and the script all hold the one counter.
  int alive = Counter::alive;
  counter.reset();
  // The returned value shares ownership too, so it has to be cleared along with counter before the
  // script is the only holder.
  back = ScriptValue();
  vm.Collect();
  EXPECT_EQ(Counter::alive, alive) << "the script still holds it";
  Run("kept = nil");
  // Clearing the variable only makes the userdata unreachable. The native object goes when the
  // collector runs, so the count is read after this call.
  vm.Collect();
  EXPECT_EQ(Counter::alive, alive - 1);
}

TEST_F(ScriptClassTest, ManyCallsLeaveTheStackBalanced) {
  // Goes through both Add overloads and a property getter a thousand times, so even one slot left
  // behind per call would add up.
  Run("local c = Test.Counter.New() for i = 1, 1000 do c:Add(i) c:Add() local _ = c.value end");
  EXPECT_EQ(vm.top(), 0);
}

}  // namespace
