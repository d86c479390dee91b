// The local data store as scripts call it.

#include "game/data/AppDataUtil.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace LuaFramework;
using engine::script::ScriptValue;

namespace {

// Drives the local data store from script text and compares the values that come back with what
// the native static calls report for the same store. Each test creates a manager, runs its script
// through it and checks the returned list. The store is reached through static functions and not
// through the fixture, so the destructor forgets it before another test can see its values.
class AppDataUtilBindingTest : public testing_support::ScriptingFixture {
 protected:
  ~AppDataUtilBindingTest() override { AppDataUtil::ForgetAll(); }
};

TEST_F(AppDataUtilBindingTest, ScriptsStoreReadSaveAndDeleteValues) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    AppDataUtil.SetString(nil, "PubVersion", "1.00")
    AppDataUtil.SetInt("player/_save", "level", 12)
    AppDataUtil.SetFloat("player/_save", "volume", 0.5)
    AppDataUtil.SaveData("player/_save", true)
    return AppDataUtil.GetString("", "PubVersion"), AppDataUtil.GetInt("player/_save", "level"),
           AppDataUtil.GetFloat("player/_save", "volume"), AppDataUtil.GetInt(nil, "PubVersion"),
           AppDataUtil.GetString("nofile", "x"))");
  // Reading the text "1.00" as an integer gives 0, not 1, and an unknown file gives a default
  // instead of an error.
  EXPECT_EQ(r, (std::vector<ScriptValue>{"1.00", 12, 0.5, 0, ""}));
  EXPECT_EQ(AppDataUtil::GetInt("player/_save", "level"), 12);
  Run(lua, R"(
    AppDataUtil.DeleteData("player/_save", "level")
    AppDataUtil.ClearFiles(false)
    AppDataUtil.DeleteFile("")
  )");
  EXPECT_TRUE(engine.log().Contains("DeleteFile failed, path:"));
  EXPECT_EQ(AppDataUtil::GetFloat("player/_save", "volume"), 0.5f);  // a protected file survives
}

TEST_F(AppDataUtilBindingTest, AnIntegerThatDoesNotFitFailsTheCallAndStoresNothing) {
  LuaManager* lua = AddLuaManager();
  // Too large, not a number, too small and infinite: none of them has an integer value to store.
  for (const char* value : {"1e20", "0/0", "-1e20", "1/0"}) {
    SCOPED_TRACE(value);
    auto r = Run(lua, std::string("return pcall(AppDataUtil.SetInt, nil, 'k', ") + value + ")");
    EXPECT_EQ(r, (std::vector<ScriptValue>{false, "invalid arguments to method: AppDataUtil.SetInt"}));
  }
  // The fraction is cut towards zero, so -7.9 becomes -7; rounding down would give -8.
  EXPECT_EQ(Run(lua, "AppDataUtil.SetInt(nil, 'k', -7.9) return AppDataUtil.GetInt(nil, 'k')"),
            std::vector<ScriptValue>{-7});
}

}  // namespace
