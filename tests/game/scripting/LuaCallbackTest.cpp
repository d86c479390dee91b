// LuaCallback: a script function with an optional leading argument.

#include "engine/script/ScriptStack.h"
#include "game/scripting/LuaCallback.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace LuaFramework;
using engine::script::ScriptError;
using engine::script::ScriptFunction;
using engine::script::ScriptValue;

namespace {

// Exercises a script function wrapped together with an optional leading argument: how arguments
// are passed, when the references are given back and what happens to errors. The script function
// Record stores each call with its argument count, and LastCall turns the newest into text such as
// "2:owner,text". Tests build a callback from Record and Owner, call or dispose it, then read that
// text or the VM's count of live references.
class LuaCallbackTest : public testing_support::ScriptingFixture {
 protected:
  LuaCallbackTest() {
    lua = AddLuaManager();
    Run(lua, R"(
      calls = {}
      function Record(...) calls[#calls + 1] = {n = select('#', ...), ...} end
      Owner = {name = 'owner'})");
  }
  // Each call takes a new reference to the same script function, so releasing one handle does not
  // affect another.
  std::shared_ptr<ScriptFunction> Record() { return std::make_shared<ScriptFunction>(lua->GetFunction("Record")); }
  ScriptValue Owner() { return ScriptValue(std::make_shared<engine::script::ScriptTable>(lua->GetTable("Owner"))); }
  // The last call as "n:arg,arg".
  std::string LastCall() {
    // The stored count n keeps nil arguments visible, which the length operator could miss. The
    // result 'none' means that no call was recorded at all.
    return Run(lua, R"(
      local c = calls[#calls]
      if not c then return 'none' end
      local parts = {}
      for i = 1, c.n do parts[i] = type(c[i]) == 'table' and c[i].name or tostring(c[i]) end
      return c.n .. ':' .. table.concat(parts, ','))")[0]
        .ToString();
  }
  LuaManager* lua;
};

TEST_F(LuaCallbackTest, TheLeadingArgumentComesFirstWhenPresent) {
  struct Case {
    bool withOwner;
    int args;
    const char* call;
  } cases[] = {
      {false, 0, "0:"},     {false, 1, "1:5"},         {false, 2, "2:0.5,1.5"},
      {true, 0, "1:owner"}, {true, 1, "2:owner,text"}, {true, 2, "3:owner,0.5,1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    LuaCallback callback(Record(), c.withOwner ? Owner() : ScriptValue());
    if (c.args == 0) callback.Call();
    if (c.args == 1 && c.withOwner) callback.Call("text");
    if (c.args == 1 && !c.withOwner) callback.Call(5);
    // 0.5 and 1.5 have exact float values, so they print without extra digits.
    if (c.args == 2) callback.Call(0.5f, 1.5f);
    EXPECT_EQ(LastCall(), c.call);
  }
}

TEST_F(LuaCallbackTest, DisposingTwiceReleasesTheFunctionOnceAndLaterCallsDoNothing) {
  size_t before = lua->GetLuaState()->liveReferences();
  LuaCallback callback(Record(), Owner());
  // One reference is for the function and one for the owner table.
  EXPECT_EQ(lua->GetLuaState()->liveReferences(), before + 2);
  callback.Dispose();
  EXPECT_EQ(lua->GetLuaState()->liveReferences(), before) << "the function is released and the owner forgotten";
  EXPECT_TRUE(callback.obj().IsNil());
  // The second Dispose must leave the count alone; a repeated release would take it below the
  // starting value.
  callback.Dispose();
  EXPECT_EQ(lua->GetLuaState()->liveReferences(), before);
  EXPECT_FALSE(callback.live());
  callback.Call(1);
  EXPECT_EQ(LastCall(), "none");
}

TEST_F(LuaCallbackTest, AFunctionReleasedByAnotherHolderOrAbsentIsNotCalled) {
  auto shared = Record();
  LuaCallback callback(shared);
  // The function is released through the other handle after the callback was built, so the
  // callback has to check at the time of the call and not just when it is created.
  shared->Release();
  callback.Call();
  LuaCallback empty(nullptr);
  empty.Call(1, 2);
  empty.Dispose();
  EXPECT_EQ(LastCall(), "none");
}

TEST_F(LuaCallbackTest, AScriptErrorInTheCallbackReachesTheCaller) {
  Run(lua, "function Fail() error('callback failed') end");
  LuaCallback callback(std::make_shared<ScriptFunction>(lua->GetFunction("Fail")));
  // Call does not catch script errors, so whoever fires the callback has to deal with them.
  EXPECT_THROW(callback.Call(), ScriptError);
}

}  // namespace
