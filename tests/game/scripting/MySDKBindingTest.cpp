// The build settings as scripts read them: MySDK's properties and the six
// enumerations with IntToEnum.

#include "tests/game/scripting/ScriptingFixture.h"

using namespace LuaFramework;
using engine::script::ScriptValue;

namespace {

class MySDKBindingTest : public testing_support::ScriptingFixture {};

TEST_F(MySDKBindingTest, ThePropertiesAnswerThisBuildAndSdkIsDefaultBeforeBinding) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    return MySDK.Publish == PublishSymbol.Release, MySDK.BT == BTSymbol.BT_3, MySDK.Area == AreaSymbol.Inland,
           MySDK.Cash == CashSymbol.Rmb, MySDK.Node == NodeSymbol.Official, MySDK.Sdk == SDKSymbol.Default,
           tostring(MySDK.Node))");
  EXPECT_EQ(r, (std::vector<ScriptValue>{true, true, true, true, true, true, "Official"}));
}

TEST_F(MySDKBindingTest, EveryEnumerationConvertsNumbersToItsMembers) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    return NodeSymbol.IntToEnum(1) == NodeSymbol.Official, NodeSymbol.IntToEnum(10) == NodeSymbol.Web,
           SDKSymbol.IntToEnum(1) == SDKSymbol.Quick, AreaSymbol.IntToEnum(1) == AreaSymbol.Outland,
           CashSymbol.IntToEnum(1) == CashSymbol.Dollar, BTSymbol.IntToEnum(0) == BTSymbol.BT_1,
           PublishSymbol.IntToEnum(1) == PublishSymbol.Song, NodeSymbol.None ~= nil)");
  EXPECT_EQ(r, (std::vector<ScriptValue>(8, true)));
}

// Components belong to scene objects, so MySDK has no constructor for
// scripts: its whole surface is static and used through the class.
TEST_F(MySDKBindingTest, ScriptsUseTheClassItselfAndCannotConstructAComponent) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    local before = MySDK.Sdk == SDKSymbol.Default
    local bound = MySDK.BindSDK(Engine.GameObject.Find('GameManager'))
    MySDK.InitSDK()
    return MySDK.New == nil, before, bound, MySDK.Sdk == SDKSymbol.Quick)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{true, true, true, true}));
}

}  // namespace
