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

// Every member is static, so the object only hands the functions on; a call
// with arguments fits no constructor and makes nothing.
TEST_F(MySDKBindingTest, NewGivesAHandleToTheStaticFunctionsAndRefusesArguments) {
  LuaManager* lua = AddLuaManager();
  size_t before = engine.engine().objects().size();
  auto r = Run(lua, R"(
    local sdk = MySDK.New()
    local ok, err = pcall(MySDK.New, 1)
    return sdk ~= nil, sdk.IsInitSuccessful == MySDK.IsInitSuccessful, ok, err)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{true, true, false, "invalid arguments to ctor method: MySDK.New"}));
  EXPECT_EQ(engine.engine().objects().size(), before + 1);
}

// The surface is static: scripts bind and initialise through the class.
TEST_F(MySDKBindingTest, ScriptsBindAndInitialiseThroughTheClass) {
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, R"(
    local before = MySDK.Sdk == SDKSymbol.Default
    local bound = MySDK.BindSDK(Engine.GameObject.Find('GameManager'))
    MySDK.InitSDK()
    return before, bound, MySDK.Sdk == SDKSymbol.Quick)");
  EXPECT_EQ(r, (std::vector<ScriptValue>{true, true, true}));
}

}  // namespace
