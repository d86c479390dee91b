// The game connection against our game test server and against the npm "ws"
// server: framing of what arrives, the one loss event of every kind of end,
// and the log lines of each rule.

#include "apps/devserver/GameServer.h"
#include "engine/net/WebSocket.h"
#include "game/net/NetworkManager.h"
#include "game/net/WebSockClient.h"
#include "tests/support/LocalServer.h"
#include "tests/support/net/NodePeer.h"
#include "tests/support/net/SettleNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using devserver::GameServer;
using LuaFramework::NetworkManager;
using LuaFramework::SocketEvent;
using testing_support::LocalServer;
using testing_support::NodePeer;
using testing_support::SettleNetwork;
using testing_support::StepUntil;

namespace {

// The server a parameterised test talks to: the GameServer inside the test process, or the npm one
// started through LocalServer. Both have to answer the same text commands ("close", "drop", "big",
// "binary") and echo other frames, because the test bodies rarely ask which one they have.
enum class Peer { Ours, NpmWs };

// Supplies the suffix of the test name. GoogleTest accepts only letters, digits and underscores
// here, and the names must differ.
std::string PeerName(const ::testing::TestParamInfo<Peer>& info) {
  return info.param == Peer::Ours ? "OurServer" : "NpmWsServer";
}

class WebSockClientTest : public ::testing::TestWithParam<Peer> {
 protected:
  void SetUp() override {
    // The event queue is static and outlives a test, so leftovers from an earlier one would be
    // taken for this test's connect code.
    while (NetworkManager::TakeEvent()) {
    }
    if (GetParam() == Peer::Ours) {
      ours.Start();
      address = ours.Address();
    } else {
      std::string why;
      // The skip returns from SetUp before OnRegister, but GoogleTest still calls TearDown, so
      // OnDeregister then runs on a client that was never registered.
      if (!NodePeer::Ensure(&why)) GTEST_SKIP() << why;
      npm = std::make_unique<LocalServer>(NodePeer::Command({"server"}));
      ASSERT_TRUE(npm->ok());
      address = "127.0.0.1:" + std::to_string(npm->port());
    }
    client.OnRegister();
  }
  void TearDown() override { client.OnDeregister(); }

  std::string Url() const { return "ws://" + address + "/ws"; }
  // Connects and consumes the connect event, so that a test starts with an empty queue and its
  // counts cover just what it causes itself.
  void Open() {
    ASSERT_EQ(client.ConnectServer(Url(), "tok-a"), 0);
    ASSERT_TRUE(StepUntil(engine, [&] { return NetworkManager::PendingEvents() > 0; }));
    ASSERT_EQ(Take(), (std::vector<SocketEvent>{{"50101", std::nullopt}}));
    ASSERT_TRUE(client.Connected());
  }
  // Steps until n events are queued, then until the I/O thread has handed over
  // all it had, so that an extra event would show.
  std::vector<SocketEvent> Events(size_t n) {
    // The result is not checked: after a timeout the caller gets a shorter list and its own
    // comparison fails, showing what did arrive.
    StepUntil(engine, [&] { return NetworkManager::PendingEvents() >= n; });
    EXPECT_TRUE(SettleNetwork(engine));
    return Take();
  }
  static std::vector<SocketEvent> Take() {
    std::vector<SocketEvent> out;
    while (auto e = NetworkManager::TakeEvent()) out.push_back(std::move(*e));
    return out;
  }

  // Members are destroyed in reverse order: the client goes first, then the servers, and the
  // engine last. Keep the engine declared above the others.
  testing_support::TestEngine engine;
  GameServer ours;
  std::unique_ptr<LocalServer> npm;
  std::string address;
  WebSockClient client;
};

TEST_P(WebSockClientTest, OpeningLogsTheAddressAndQueuesTheConnectCode) {
  Open();
  EXPECT_TRUE(engine.log().Contains("ooooo 成功建立到" + Url() + "的链接."));
}

TEST_P(WebSockClientTest, AFrameIsSplitAtItsFirstBar) {
  Open();
  // Traced for the first command: Send("7|a|b", "") puts "7|a|b|" on the wire, the echo is cut at
  // the first bar, and the event is "7" with "a|b|". A leading bar gives an empty code, and
  // nothing after the bar gives an empty payload, not a missing one.
  for (const char* cmd : {"7|a|b", "8", "|lead", "9"}) client.Send(cmd, "");
  // Send adds "|" + buffer: each echo ends in one more "|".
  EXPECT_EQ(Events(4), (std::vector<SocketEvent>{{"7", "a|b|"}, {"8", ""}, {"", "lead|"}, {"9", ""}}));
}

// Send always adds a bar, so a frame without one has to be pushed from the server side. That is
// why this test uses GameServer directly and has no peer parameter.
TEST(WebSockClientFramingTest, AFrameWithoutABarQueuesNothing) {
  testing_support::TestEngine engine;
  GameServer server;
  server.Start();
  WebSockClient client;
  client.OnRegister();
  ASSERT_EQ(client.ConnectServer("ws://" + server.Address() + "/ws", ""), 0);
  ASSERT_TRUE(StepUntil(engine, [&] { return client.Connected(); }));
  // Drops the connect event, so that the next one can only come from the pushes.
  while (NetworkManager::TakeEvent()) {
  }
  // Order matters: frames arrive in sequence, so once "5|after" is queued the frame before it has
  // been handled, and had it queued anything, that would be taken first.
  server.Push("no bar at all");
  server.Push("5|after");
  ASSERT_TRUE(StepUntil(engine, [&] { return NetworkManager::PendingEvents() > 0; }));
  EXPECT_EQ(NetworkManager::TakeEvent(), (std::optional<SocketEvent>{{"5", "after"}}));
  EXPECT_EQ(NetworkManager::PendingEvents(), 0u);
}

TEST_P(WebSockClientTest, WhatIsSentIsCodeBarPayload) {
  Open();
  client.Send("1001", "hello|world");
  client.Send("42", "");
  EXPECT_EQ(Events(2), (std::vector<SocketEvent>{{"1001", "hello|world"}, {"42", ""}}));
}

TEST_P(WebSockClientTest, EveryKindOfEndQueuesExactlyOneLoss) {
  struct Case {
    const char* name;
    // Brings about the end, either by a command the server obeys or by closing locally. Each case
    // reuses the same client, so a loss must also leave it able to connect again.
    std::function<void(WebSockClient&)> end;
    SocketEvent event;
    const char* logLine;
  };
  std::vector<Case> cases = {
      {"the server closes",
       [](WebSockClient& c) { c.Send("close", "4002 going away"); },
       {"50103", "going away"},
       "ooooo 链接关闭, 错误码(4002), 错误信息[going away]"},
      {"the scripts close, the server answers",
       [](WebSockClient& c) { c.Close(); },
       {"50103", ""},
       "ooooo 链接关闭, 错误码(1000), 错误信息[]"},
      {"the server vanishes",
       [](WebSockClient& c) { c.Send("drop", ""); },
       {"50103", "read: End of file"},
       "ooooo websocket错误: read: End of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the "notifyClosed" line of the previous case would satisfy the check for this
    // one.
    engine.log().Clear();
    Open();
    c.end(client);
    EXPECT_EQ(Events(1), (std::vector<SocketEvent>{c.event}));
    EXPECT_TRUE(engine.log().Contains(c.logLine));
    EXPECT_TRUE(engine.log().Contains("----- notifyClosed."));
    EXPECT_FALSE(client.client());
    EXPECT_FALSE(client.callbackSource());
    EXPECT_FALSE(client.Connected());
  }
}

TEST_P(WebSockClientTest, AMessageOverSixteenMebibytesIsALossOfKindException) {
  constexpr size_t kBound = 16 * 1024 * 1024;
  struct Case {
    size_t size;
    SocketEvent event;
  };
  // The limit is inclusive. The reply begins with "300|", which takes 4 of the 16777216 bytes and
  // leaves 16777212 for the payload; one byte more ends the connection with 50102 instead of
  // 50103.
  std::vector<Case> cases = {
      {kBound, {"300", std::string(kBound - 4, 'x')}},
      {kBound + 1, {"50102", "message larger than 16777216 bytes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // The first case leaves the connection open, so the second runs on the same one.
    if (!client.Connected()) Open();
    client.Send("big", std::to_string(c.size));
    std::vector<SocketEvent> events = Events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, c.event.first);
    EXPECT_EQ(events[0].second, c.event.second);
  }
  EXPECT_TRUE(engine.log().Contains("----- websocket消息错误:message larger than 16777216 bytes"));
  EXPECT_FALSE(client.Connected());
}

TEST_P(WebSockClientTest, BinaryMessagesAreDroppedWithOneWarningPerConnection) {
  // Two rounds show that the warning is given again after a reconnect, though not for every
  // dropped message: the log must hold exactly two.
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    Open();
    client.Send("binary", "3");
    client.Send("5", "after");  // echoed after the binary frames: the sentinel
    EXPECT_EQ(Events(1), (std::vector<SocketEvent>{{"5", "after"}}));
    client.Close();
    // Left in the queue, this loss would come ahead of the connect code in the next Open and fail
    // it.
    Events(1);  // the close's answer
  }
  std::vector<std::string> warnings = engine.log().Texts(engine::LogLevel::Warning);
  EXPECT_EQ(warnings,
            (std::vector<std::string>(2, "WebSocket " + Url() + ": binary messages are not read; dropping them")));
}

TEST_P(WebSockClientTest, ARequestedCloseLogsAndKeepsTheCallbackSourceUntilTheAnswer) {
  Open();
  // Close empties client(), so the address is noted beforehand; it is only compared, never
  // dereferenced.
  engine::net::WebSocket* socket = client.client().get();
  client.Close();
  EXPECT_TRUE(engine.log().Contains("WebClient Close()"));
  EXPECT_FALSE(client.client());
  EXPECT_EQ(client.callbackSource().get(), socket);
  client.Close();
  EXPECT_TRUE(engine.log().Contains("WebClient already Closed."));
  EXPECT_EQ(Events(1).size(), 1u);
}

TEST_P(WebSockClientTest, SendingOnAStreamThatEndedBeforeItsEndWasDeliveredIsOneLoss) {
  Open();
  client.Send("drop", "");
  // No frame runs until the end has happened on the I/O side: the frame that
  // would deliver it has not run.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!client.client()->streamEnded() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_TRUE(client.client()->streamEnded());
  ASSERT_TRUE(client.Connected());
  // Connected() is still true because no frame has run, so it is Send that finds the ended stream
  // and reports the loss, with its own text instead of the read error.
  client.Send("1", "too late");
  EXPECT_TRUE(engine.log().ContainsPrefix("WebClient send ignored because socket stream was already disposed: "));
  EXPECT_EQ(Events(1), (std::vector<SocketEvent>{{"50103", "the connection's stream has ended"}}))
      << "the error and close callbacks that follow are no longer honoured";
}

TEST_P(WebSockClientTest, SendingWhileNotOpenLogsAndQueuesNothing) {
  client.Send("1", "x");
  ASSERT_EQ(client.ConnectServer(Url(), ""), 0);
  // The engine has not stepped since ConnectServer, so the opening cannot have been delivered yet.
  client.Send("1", "x");  // still opening
  EXPECT_EQ(engine.log().Texts(engine::LogLevel::Info), (std::vector<std::string>{"no send...", "no send..."}));
  EXPECT_EQ(NetworkManager::PendingEvents(), 0u);
}

TEST_P(WebSockClientTest, ConnectingWhileOpenClosesTheOldConnectionFirst) {
  Open();
  ASSERT_EQ(client.ConnectServer(Url(), "tok-b"), 0);
  EXPECT_TRUE(engine.log().Contains("WebClient Close()"));
  EXPECT_TRUE(engine.log().Contains("当前链接未关闭，进行链接前关闭以前的链接，请重试"));
  // The old connection's answer to the close is ignored: only the new one speaks.
  EXPECT_EQ(Events(1), (std::vector<SocketEvent>{{"50101", std::nullopt}}));
  if (GetParam() == Peer::Ours) {
    // The server notes sessions on its own schedule, hence the wait. Their order shows that the
    // second connection carried the new token.
    ASSERT_TRUE(ours.WaitFor([&] { return ours.Sessions().size() == 2; }));
    EXPECT_EQ(ours.Sessions(), (std::vector<std::string>{"tok-a", "tok-b"}));
  }
}

TEST_P(WebSockClientTest, AnAddressThatCannotBeOpenedIsLoggedAndReturnsMinusOne) {
  EXPECT_EQ(client.ConnectServer("http://" + address + "/ws", "tok"), -1);
  EXPECT_TRUE(engine.log().ContainsPrefix("建立链接失败:not a WebSocket address"));
  // Gives a wrongly queued event two frames to appear; the failure is reported through the return
  // value and the log alone.
  engine.Step(2);
  EXPECT_EQ(NetworkManager::PendingEvents(), 0u);
}

TEST(WebSockClientTimeoutTest, AServerThatNeverAnswersIsALossAfterFiveSeconds) {
  std::string why;
  if (!NodePeer::Ensure(&why)) GTEST_SKIP() << why;
  testing_support::TestEngine engine;
  LocalServer silent(NodePeer::Command({"silent"}));
  ASSERT_TRUE(silent.ok());
  while (NetworkManager::TakeEvent()) {
  }
  WebSockClient client;
  client.OnRegister();
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(client.ConnectServer("ws://127.0.0.1:" + std::to_string(silent.port()) + "/ws", "s"), 0);
  // The 9 second limit lies well above the five second timeout and so also bounds it from above.
  ASSERT_TRUE(StepUntil(
      engine, [] { return NetworkManager::PendingEvents() > 0; }, 9.0));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Half a second of slack below five, while still ruling out an immediate failure such as a
  // refused connection.
  EXPECT_GE(waited, 4.5);
  EXPECT_EQ(NetworkManager::TakeEvent(), (std::optional<SocketEvent>{{"50103", "connect timed out"}}));
  EXPECT_TRUE(engine.log().Contains("ooooo websocket错误: connect timed out"));
}

// Runs each TEST_P once per peer; the two plain TEST cases are not affected.
INSTANTIATE_TEST_SUITE_P(Peers, WebSockClientTest, ::testing::Values(Peer::Ours, Peer::NpmWs), PeerName);

}  // namespace
