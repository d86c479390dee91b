// The call convention by dotted path (Util.CallMethod), from native code and
// from scripts.

#include "game/scripting/Util.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace LuaFramework;
using engine::LogLevel;
using engine::script::ScriptError;
using engine::script::ScriptValue;

namespace {

class UtilTest : public testing_support::ScriptingFixture {
 protected:
  LuaManager* StartScripts(const std::string& main) {
    WriteScript("Main.lua", main + "\nfunction Main() end");
    LuaManager* lua = AddLuaManager();
    lua->InitStart();
    engine.log().Clear();
    return lua;
  }
};

TEST_F(UtilTest, WithoutAScriptManagerCallMethodReturnsNothingAndCallsNothing) {
  EXPECT_FALSE(Util::CallMethod("Network", "OnSocket", std::vector<ScriptValue>{"1"}));
  EXPECT_FALSE(AppFacade::HasInstance()) << "asking creates no facade";
  // The facade now exists but holds no script manager, which is the second way a call can find
  // nothing to run.
  AppFacade::Instance();
  EXPECT_FALSE(Util::CallMethod("Network", "OnSocket"));
  EXPECT_TRUE(engine.log().Texts().empty());
}

TEST_F(UtilTest, TheFunctionIsCalledAsAPlainFunctionWithTheArgumentsInOrder) {
  StartScripts("Network = {} function Network.Echo(...) return select('#', ...), ... end");
  // select('#') counts the trailing nil too, so the first result is 3. Passing the module table as
  // self would make it 4.
  auto results = Util::CallMethod("Network", "Echo", std::vector<ScriptValue>{"code", 7, nullptr});
  ASSERT_TRUE(results);
  EXPECT_EQ(*results, (std::vector<ScriptValue>{3, "code", 7, nullptr})) << "the module table is not passed as self";
}

TEST_F(UtilTest, AMissingFunctionIsLoggedAndYieldsNothingWithoutAnException) {
  StartScripts("Network = {}");
  EXPECT_FALSE(Util::CallMethod("Network", "Nope"));
  EXPECT_FALSE(Util::CallMethod("Nobody", "Nope"));
  // The empty module still adds its dot, so the path is ".print" and the lookup misses the global
  // print.
  EXPECT_FALSE(Util::CallMethod("", "print")) << "no module is not the global table";
  EXPECT_EQ(Lines(LogLevel::Warning),
            (std::vector<std::string>{"Lua function Network.Nope not found", "Lua function Nobody.Nope not found",
                                      "Lua function .print not found"}));
}

TEST_F(UtilTest, AScriptErrorSurfacesAsAnExceptionToTheNativeCaller) {
  StartScripts("BattlePanel = {} function BattlePanel.OnFinishCamFollow() error('camera lost') end");
  try {
    Util::CallMethod("BattlePanel", "OnFinishCamFollow");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), "Main.lua:1: camera lost");
  }
}

TEST_F(UtilTest, DottedModulesAndFunctionsJoinIntoOnePath) {
  StartScripts("A = {B = {}} function A.B.F() return 'f' end A.C = {G = function() return 'g' end}");
  EXPECT_EQ(Util::CallMethod("A.B", "F"), std::vector<ScriptValue>{"f"});
  // Only the joined path matters: "A" with "C.G" looks up A.C.G, just as "A.B" with "F" looks up
  // A.B.F.
  EXPECT_EQ(Util::CallMethod("A", "C.G"), std::vector<ScriptValue>{"g"});
}

TEST_F(UtilTest, ScriptsCallMethodThemselvesAndGetTheResultsAsAnArray) {
  LuaManager* lua = StartScripts("M = {} function M.Sum(a, b) return a + b, 'done', nil end");
  // The array is indexed from 1 and both length forms count the nil in slot 3. The missing
  // function gives a single nil, the sixth value.
  EXPECT_EQ(Run(lua, R"(
    local r = LuaFramework.Util.CallMethod('M', 'Sum', 2, 3)
    return #r, r.Length, r[1], r[2], r[3], LuaFramework.Util.CallMethod('M', 'Missing'), type(LuaFramework.Util.New()))"),
            (std::vector<ScriptValue>{3, 3, 5, "done", nullptr, nullptr, "userdata"}))
      << "a nil result keeps its slot";
}

TEST_F(UtilTest, ARoutineMayCallThroughTheConventionWhileItRuns) {
  LuaManager* lua = StartScripts("M = {} function M.Twice(x) return x * 2 end");
  // The step suspends the routine, so the call is made on a later frame from inside a resumed
  // coroutine. The engine has to be stepped before the line can appear.
  Run(lua, R"(
    coroutine.start(function()
      coroutine.step()
      print('twice ' .. LuaFramework.Util.CallMethod('M', 'Twice', 21)[1])
    end))");
  engine.Step(2);
  EXPECT_TRUE(engine.log().Contains("twice 42"));
}

}  // namespace
