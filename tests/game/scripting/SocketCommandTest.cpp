// A queued network event reaches Network.OnSocket through the facade, after the
// startup sequence registered the socket command and the managers.

#include "game/framework/NotiConst.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace LuaFramework;

namespace {

class SocketCommandTest : public testing_support::ScriptingFixture {
 protected:
  // The base constructor has already reset the script directory, so Main.lua lands where this
  // device looks for it. It has to be written before InitStart, and StartUp has to come first
  // because it provides the manager fetched on the next line.
  SocketCommandTest() {
    WriteScript("Main.lua", R"(
      Network = {}
      function Network.OnSocket(code, data) print('socket ' .. code .. ' ' .. tostring(data)) end
      function Main() end)");
    AppFacade::Instance().StartUp();
    AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)->InitStart();
  }
};

TEST_F(SocketCommandTest, ADispatchedEventCallsOnSocketWithTheCodeAndThePayload) {
  AppFacade& facade = AppFacade::Instance();
  facade.SendMessageCommand(NotiConst::DISPATCH_MESSAGE, SocketEvent{"50101", std::nullopt});
  facade.SendMessageCommand(NotiConst::DISPATCH_MESSAGE, SocketEvent{"1001", "{\"a\":1}"});
  facade.SendMessageCommand(NotiConst::DISPATCH_MESSAGE);
  std::vector<std::string> socketLines;
  // Other messages may be in the log too, so only lines that begin with the script's own prefix
  // are kept. Comparing the whole list also checks the order and that the third message added no
  // line.
  for (const auto& t : engine.log().Texts())
    if (t.rfind("socket ", 0) == 0) socketLines.push_back(t);
  EXPECT_EQ(socketLines, (std::vector<std::string>{"socket 50101 nil", "socket 1001 {\"a\":1}"}))
      << "an absent payload arrives as nil; a message without body calls nothing";
}

TEST_F(SocketCommandTest, AnEventAfterTheScriptManagerClosedCallsNothing) {
  // Closes the manager but leaves the facade running, so the message still goes out with no open
  // script state behind it.
  AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)->Close();
  AppFacade::Instance().SendMessageCommand(NotiConst::DISPATCH_MESSAGE, SocketEvent{"50103", std::nullopt});
  EXPECT_FALSE(engine.log().ContainsPrefix("socket "));
}

}  // namespace
