// The network manager in the started system with a real script VM: the
// script-facing members, the HTTP read and its session cookie, the per-frame
// dispatch to Network.OnSocket, and teardown.

#include "apps/devserver/GameServer.h"
#include "apps/devserver/MineServer.h"
#include "engine/net/MainThreadInbox.h"
#include "engine/net/WebSocket.h"
#include "engine/script/ScriptFunction.h"
#include "engine/web/WebRequest.h"
#include "game/framework/BuildSettings.h"
#include "game/framework/NotiConst.h"
#include "game/net/NetworkManager.h"
#include "game/net/WebSockClient.h"
#include "tests/game/scripting/ScriptingFixture.h"
#include "tests/support/LocalServer.h"
#include "tests/support/net/NodePeer.h"
#include "tests/support/net/RefusingPort.h"
#include "tests/support/net/SettleNetwork.h"
#include "tests/support/net/TestCertificates.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace LuaFramework;
using devserver::GameServer;
using devserver::MineServer;
using testing_support::StepUntil;

namespace {

// Runs the tests on a started facade whose Main.lua stands in for the game scripts: its
// Network.OnSocket appends "code=data" to the global table got, and the Lua global net is the
// manager under test. Tests issue script statements through Run, let frames pass, then compare
// Got() with the events they expect.
class NetworkManagerTest : public testing_support::ScriptingFixture {
 protected:
  NetworkManagerTest() {
    // The session and the event queue are static members, so they outlive a test. Both are emptied
    // before the facade starts; otherwise a cookie or event from an earlier test would show up in
    // this one.
    NetworkManager::SessionId.clear();
    while (NetworkManager::TakeEvent()) {
    }
    // The script has to be in place before InitStart. Two codes are special: 'boom' raises before
    // the append, so it leaves no entry in got, while 'requeue' first queues another event and
    // then records itself. Missing data goes through tostring and reads "nil".
    WriteScript("Main.lua", R"(
      Network = {}
      got = {}
      function Network.OnSocket(code, data)
        if code == 'boom' then error('handler failed') end
        if code == 'requeue' then LuaFramework.NetworkManager.AddEvent('queued', 'by handler') end
        got[#got + 1] = code .. '=' .. tostring(data)
      end
      function Network.Start() started = true end
      function Network.Unload() unloaded = true end
      function Network.Sum(a, b) return a + b, 'sum' end
      function Bind(n) net = n end
      function Main() end)");
    AppFacade::Instance().StartUp();
    lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    lua->InitStart();
    net = AppFacade::Instance().GetManager<NetworkManager>(ManagerName::Network);
    // Bind comes from Main.lua, so this has to follow InitStart. It hands the manager to the
    // script as the global net, which the snippets in the tests use.
    lua->GetLuaState()->GetFunction("Bind").Call(net);
    server.Start();
  }
  // The body of this destructor runs before the members and the base class are destroyed, so the
  // server stops while the engine of the base fixture still exists.
  ~NetworkManagerTest() override { server.Stop(); }

  // Takes an expression, not a statement, because it is wrapped in "return tostring(...)". Results
  // are therefore compared as text: an unset global gives "nil", a true comparison gives "true".
  std::string Eval(const std::string& expr) {
    auto r = Run(lua, "return tostring(" + expr + ")");
    return r.empty() ? std::string() : r[0].To<std::string>();
  }
  // Copies the script's got table, counting from 1 as Lua arrays do. An empty table gives "0" for
  // its length and so an empty vector.
  std::vector<std::string> Got() {
    std::vector<std::string> out;
    int n = std::stoi(Eval("#got"));
    for (int i = 1; i <= n; ++i) out.push_back(Eval("got[" + std::to_string(i) + "]"));
    return out;
  }
  // Steps frames until the expression evaluates to the text "true". It has to yield a boolean:
  // "httpResult ~= nil" works, but a bare "httpResult" would compare its own text with "true" and
  // run into the time limit.
  bool StepUntilScript(const std::string& expr, double seconds = 10.0) {
    return StepUntil(
        engine, [&] { return Eval(expr) == "true"; }, seconds);
  }

  // Both pointers are looked up through the facade and are not deleted by the fixture. Once the
  // host object is destroyed, as in the teardown test, net must not be used again.
  LuaManager* lua = nullptr;
  NetworkManager* net = nullptr;
  GameServer server;
};

TEST_F(NetworkManagerTest, TheScriptEntryPointsAreCalledThroughTheNetworkModule) {
  Run(lua, "net:OnInit()");
  EXPECT_EQ(Eval("started"), "true");
  Run(lua, "net:Unload()");
  EXPECT_EQ(Eval("unloaded"), "true");
  // CallMethod hands back the function's return values as one table: Sum(2, 3) returns 5 and
  // 'sum', which the script reads as r[1] and r[2].
  EXPECT_EQ(Eval("(function() local r = net:CallMethod('Sum', 2, 3) return r[1] .. ',' .. r[2] end)()"), "5,sum");
}

TEST_F(NetworkManagerTest, AnEventAddedByAScriptIsDispatchedAtTheNextFrame) {
  // The second call leaves out the data argument, which arrives in OnSocket as nil and not as an
  // empty string, hence "6=nil" below.
  Run(lua, "LuaFramework.NetworkManager.AddEvent('5', 'from script'); LuaFramework.NetworkManager.AddEvent('6')");
  EXPECT_EQ(Got(), std::vector<std::string>{}) << "nothing is dispatched outside the frame";
  engine.Step();
  EXPECT_EQ(Got(), (std::vector<std::string>{"5=from script", "6=nil"}));
}

// Uses no fixture, since GameAddress is called as a static function and is steered here by the
// build setting alone.
TEST(NetworkManagerAddressTest, SendConnectAddsTheBuildsSchemeAndThePathOnlyWhereMissing) {
  struct Case {
    const char* scheme;  // the GameScheme build setting
    const char* given;
    const char* opened;
  };
  // The setting is shared by the whole process, so the old value is kept and put back after the
  // loop. The checks in between are EXPECTs, which let the test run on to that restore when a case
  // fails.
  const std::string built = BuildSettings::Get(BuildSettings::kGameScheme);
  EXPECT_EQ(built, "ws") << "the default build stays on ws://";
  for (const Case& c : std::initializer_list<Case>{{"ws", "127.0.0.1:8419", "ws://127.0.0.1:8419/ws"},
                                                   {"ws", "ws://game.example:80/ws", "ws://game.example:80/ws"},
                                                   {"ws", "ws://127.0.0.1:1", "ws://127.0.0.1:1/ws"},
                                                   {"ws", "host/ws", "ws://host/ws"},
                                                   {"ws", "wss://secure:443/ws", "wss://secure:443/ws"},
                                                   {"wss", "127.0.0.1:8419", "wss://127.0.0.1:8419/ws"},
                                                   {"wss", "ws://game.example/ws", "wss://game.example/ws"},
                                                   {"wss", "wss://secure", "wss://secure/ws"}}) {
    SCOPED_TRACE(std::string(c.scheme) + " " + c.given);
    BuildSettings::Set(BuildSettings::kGameScheme, c.scheme);
    EXPECT_EQ(NetworkManager::GameAddress(c.given), c.opened);
  }
  BuildSettings::Set(BuildSettings::kGameScheme, built);
}

TEST_F(NetworkManagerTest, ATlsBuildOpensTheGameConnectionOverWss) {
  std::string why;
  if (!testing_support::NodePeer::Ensure(&why)) GTEST_SKIP() << why;
  // The certificate files go into the engine's directory and must exist before the peer is
  // started, because its command line names server.pem and server.key there.
  const std::string d = engine.dir().path();
  ASSERT_TRUE(testing_support::MakeTestCertificates(d));
  ::setenv("SSL_CERT_FILE", (d + "/ca.pem").c_str(), 1);  // this process trusts the test's authority
  testing_support::LocalServer tls(
      testing_support::NodePeer::Command({"server", "--tls", d + "/server.pem", d + "/server.key"}));
  ASSERT_TRUE(tls.ok());
  const std::string built = BuildSettings::Get(BuildSettings::kGameScheme);
  BuildSettings::Set(BuildSettings::kGameScheme, "wss");
  // Set before connecting, since the session travels with the opening of the connection; the
  // peer's "session tok-tls" line is checked at the end.
  NetworkManager::SessionId = "tok-tls";
  Run(lua, "net:SendConnect('localhost:" + std::to_string(tls.port()) + "')");
  // The outcome is kept in a variable and asserted after the setting is restored. ASSERT_TRUE
  // returns from the test on failure, and asserting here would leave "wss" in force for the tests
  // that follow.
  bool opened = StepUntilScript("got[1] ~= nil");
  BuildSettings::Set(BuildSettings::kGameScheme, built);
  ASSERT_TRUE(opened);
  EXPECT_EQ(Got(), (std::vector<std::string>{"50101=nil"}));
  EXPECT_TRUE(engine.log().Contains("ooooo 成功建立到wss://localhost:" + std::to_string(tls.port()) + "/ws的链接."));
  EXPECT_TRUE(tls.WaitForLine("session tok-tls")) << "the cookie went over TLS";
}

TEST_F(NetworkManagerTest, ALoginOverHttpGivesTheGameConnectionItsSessionCookie) {
  // The callback connects from inside the read's completion, at a point where the cookie of the
  // response has not been stored yet. That connection therefore carries the empty session, and a
  // script that needs the new one has to connect after the callback has returned.
  Run(lua, "net:HttpRead('" + server.HttpUrl("/login?user=ann") +
               "', function(status, text)\n"
               "  httpResult = status .. ' ' .. text\n"
               "  net:SendConnect('" +
               server.Address() +
               "')  -- before the cookie is recorded\n"
               "end)");
  ASSERT_TRUE(StepUntilScript("httpResult ~= nil"));
  EXPECT_EQ(Eval("httpResult"), "200 ok");
  EXPECT_EQ(NetworkManager::SessionId, "tok-ann");
  EXPECT_TRUE(engine::WebRequest::verbose());
  ASSERT_TRUE(StepUntilScript("got[1] ~= nil"));
  EXPECT_EQ(Got(), (std::vector<std::string>{"50101=nil"}));
  EXPECT_EQ(server.Sessions(), (std::vector<std::string>{""})) << "the callback's connection had the old session";

  // A second connect, made after the cookie was stored, carries it: the server's list of sessions
  // grows from {""} to {"", "tok-ann"}. The wait is needed because the server records the session
  // on its own side.
  Run(lua, "net:SendConnect('" + server.Address() + "')");
  ASSERT_TRUE(server.WaitFor([&] { return server.Sessions().size() == 2; }));
  EXPECT_EQ(server.Sessions()[1], "tok-ann");
  // The cookie's value must not appear in any log line; the log block checked next names the
  // cookie and nothing more.
  for (const std::string& line : engine.log().Texts()) EXPECT_EQ(line.find("tok-ann"), std::string::npos) << line;
  std::vector<std::string> lines = engine.log().Texts();
  // The closing line two places after the opening one shows that exactly one cookie was listed for
  // this response.
  auto at = std::find(lines.begin(), lines.end(), "--------------- cookies --------------");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "cookie:SESSION");
  EXPECT_EQ(*(at + 2), "--------------- UP cookies --------------");
}

TEST_F(NetworkManagerTest, OfTwoSessionCookiesTheLastOneIsKept) {
  testing_support::LocalServer peer(testing_support::LocalServer::WebPeer());
  ASSERT_TRUE(peer.ok());
  Run(lua, "net:HttpRead('" + peer.Url("/cookies/twice") + "', function(s) done = true end)");
  ASSERT_TRUE(StepUntilScript("done == true"));
  // Cookies are stored in order and a later one overwrites an earlier one of the same name. No
  // further wait follows the callback's flag, so the storing must be finished by the end of the
  // frame that ran the callback.
  EXPECT_EQ(NetworkManager::SessionId, "second");
  std::vector<std::string> lines = engine.log().Texts();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "cookie:SESSION"), 2) << "both reached the manager";
}

TEST_F(NetworkManagerTest, AFailedReadReachesTheCallbackWithItsStatusAndText) {
  testing_support::RefusingPort refusing;
  std::string unreachable = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/login?user=x";
  testing_support::LocalServer peer(testing_support::LocalServer::WebPeer());
  ASSERT_TRUE(peer.ok());
  std::string cut = peer.Url("/drop-mid?a=1"), stalled = peer.Url("/stall-body?a=1");
  // A read without a complete response is reported as status 404, the same number as a genuine
  // not-found answer. Just the text tells them apart: "404 fail:404" comes from a server, "404
  // url[...]" from a failed transfer. The URL in the text is the one the caller passed, without
  // the added v parameter.
  auto noResponse = [](const std::string& url) { return "404 url[" + url + "]请求失败，无法连接到服务器."; };
  struct Case {
    std::string url;
    std::string result;
  };
  std::vector<Case> cases = {
      {unreachable, noResponse(unreachable)},
      {cut, noResponse(cut)},          // a status line and part of the body
      {stalled, noResponse(stalled)},  // the same, then silence past the 3-second limit
      {server.HttpUrl("/status?code=500"), "500 fail:500"},
      {server.HttpUrl("/nothing?here=1"), "404 fail:404"},
      {peer.Url("/status/201"), "201 fail:201"},  // only 200 is a success
      {peer.Url("/status/202?a=1"), "202 fail:202"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Clearing result first matters, because the wait below would otherwise succeed at once on the
    // value of the previous case.
    Run(lua, "result = nil; net:HttpRead('" + c.url + "', function(s, t) result = s .. ' ' .. t end)");
    ASSERT_TRUE(StepUntilScript("result ~= nil"));
    EXPECT_EQ(Eval("result"), c.result);
  }
  EXPECT_EQ(NetworkManager::SessionId, "");
  EXPECT_FALSE(engine.log().Contains("--------------- cookies --------------"));
}

TEST_F(NetworkManagerTest, TheCacheBusterStartsAQueryOrJoinsTheOneThereIs) {
  testing_support::LocalServer peer(testing_support::LocalServer::WebPeer());
  ASSERT_TRUE(peer.ok());
  // The peer answers /status/N with N; a path that swallowed "&v=..." names no status.
  struct Case {
    std::string url;
    std::string result;
  } cases[] = {
      {peer.Url("/status/200"), "200 status 200"},
      {peer.Url("/status/200?x=1"), "200 status 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // As above, result is reset so that the wait cannot be satisfied by the case before.
    Run(lua, "result = nil; net:HttpRead('" + c.url + "', function(s, t) result = s .. ' ' .. t end)");
    ASSERT_TRUE(StepUntilScript("result ~= nil"));
    EXPECT_EQ(Eval("result"), c.result);
  }
}

TEST_F(NetworkManagerTest, AReadWhoseCallbackWasReleasedCallsNothing) {
  Run(lua, "function OnRead() called = true end");
  // The test keeps its own shared pointer to the function passed to HttpRead, so it can release
  // the script function while the read is still under way.
  auto func = std::make_shared<engine::script::ScriptFunction>(lua->GetLuaState()->GetFunction("OnRead"));
  net->HttpRead(server.HttpUrl("/login?user=cy"), func);
  // No frame has run since the read was started, so its completion meets a function that is
  // already released.
  func->Release();
  // No callback will signal the end here, so the count of reads in flight is what the test waits
  // on.
  ASSERT_TRUE(StepUntil(engine, [&] { return net->HttpReadsInFlight() == 0; }));
  EXPECT_EQ(Eval("called"), "nil");
  EXPECT_EQ(NetworkManager::SessionId, "") << "nothing more is done, the cookie included";
}

TEST_F(NetworkManagerTest, EventsOfBothConnectionsReachOnSocketInArrivalOrderWithinOneFrame) {
  MineServer mine;
  mine.Start();
  Run(lua,
      "net:SendConnect('" + server.Address() + "'); net:ConnectMine('127.0.0.1', " + std::to_string(mine.port()) + ")");
  // These two are the connect events, one from each connection. Their order is not fixed, so they
  // are counted and then cleared from got.
  ASSERT_TRUE(StepUntilScript("#got == 2"));
  ASSERT_TRUE(mine.WaitFor([&] { return mine.connections() == 1; }));
  EXPECT_EQ(Eval("net:IsConnected()"), "true");
  Run(lua, "got = {}");

  // No frame runs while the events arrive; each waits until the client has
  // read the one before it, so the order of arrival is known.
  engine::net::MainThreadInbox* inbox = engine::net::MainThreadInbox::Get();
  // Waits by polling the inbox and deliberately steps no frame, which would empty it. The final
  // comparison is for equality, so an unexpected extra event fails the test just as a missing one
  // does.
  auto arrived = [&](size_t n) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (inbox->Pending() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return inbox->Pending() == n;
  };
  // The game connection carries code and text in one string divided by "|", so this arrives as
  // code "301" with data "ws one". The mine server takes the two as separate arguments.
  server.Push("301|ws one");
  ASSERT_TRUE(arrived(1));
  mine.Send(401, "mine one");
  ASSERT_TRUE(arrived(2));
  mine.Send(402, "mine two");
  ASSERT_TRUE(arrived(3));
  server.Push("302|ws two");
  ASSERT_TRUE(arrived(4));
  // A single frame must deliver the four events, interleaved as they arrived and not grouped by
  // connection.
  engine.Step();
  EXPECT_EQ(Got(), (std::vector<std::string>{"301=ws one", "401=mine one", "402=mine two", "302=ws two"}));

  Run(lua, "got = {}; net:SendMessage(501, 'to game'); net:SendMineMessage(601, 'to mine')");
  ASSERT_TRUE(StepUntilScript("#got == 2"));
  std::vector<std::string> got = Got();
  // The two echoes come back over separate connections and may arrive in either order, so they are
  // sorted before comparing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"501=to game", "601=to mine"}));
}

// Sees the events sent as "DispatchMessage" once registered; the first one it
// sees registers a second listener, in the middle of the frame's events.
class DispatchListener : public View {
 public:
  // Owned by the test and shared by both listeners, so the entries give one common order. It must
  // outlive the listeners' registration.
  std::vector<std::string>* seen = nullptr;
  std::string label;
  DispatchListener* next = nullptr;
  void OnMessage(const Message& m) override {
    // The cast throws std::bad_any_cast if the body holds anything but a SocketEvent. The
    // reference is used within this call only.
    const auto& event = std::any_cast<const SocketEvent&>(m.Body());
    seen->push_back(label + ":" + event.first);
    // std::exchange clears next as it passes the pointer on, so later events do not register the
    // second listener again.
    if (next) AppFacade::Instance().RegisterMessage(std::exchange(next, nullptr), {NotiConst::DISPATCH_MESSAGE});
  }
};

TEST_F(NetworkManagerTest, EachEventOfAFrameSeesTheRegistryAndQueueAsTheEventBeforeLeftThem) {
  std::vector<std::string> seen;
  auto* second = host->AddComponent<DispatchListener>();
  auto* first = host->AddComponent<DispatchListener>();
  second->seen = first->seen = &seen;
  first->label = "first";
  second->label = "second";
  first->next = second;
  AppFacade::Instance().RegisterMessage(first, {NotiConst::DISPATCH_MESSAGE});
  NetworkManager::AddEvent("1", "a");
  NetworkManager::AddEvent("requeue", std::nullopt);
  NetworkManager::AddEvent("2", "b");
  engine.Step();
  // Worked through: the queue starts as 1, requeue, 2. While requeue is handled, 'queued' is
  // appended behind 2, and the dispatch loop goes on until the queue is empty. A handler that
  // queued a new event for every one it received would thus keep the frame from ending.
  EXPECT_EQ(Got(), (std::vector<std::string>{"1=a", "requeue=nil", "2=b", "queued=by handler"}))
      << "what a handler queues arrives in the same frame, after what was queued before";
  // The second listener is registered during event 1 and yet has no "second:1" entry: the event
  // being delivered does not reach it, the next one does.
  EXPECT_EQ(seen, (std::vector<std::string>{"first:1", "first:requeue", "second:requeue", "first:2", "second:2",
                                            "first:queued", "second:queued"}))
      << "a listener registered by a handler hears the next event";
  // The facade is a process-wide instance, while seen is a local variable that the listeners point
  // to. They are taken out of the registry before it goes out of scope.
  AppFacade::Instance().RemoveMessage(first, {NotiConst::DISPATCH_MESSAGE});
  AppFacade::Instance().RemoveMessage(second, {NotiConst::DISPATCH_MESSAGE});
}

TEST_F(NetworkManagerTest, AFailingHandlerDoesNotHoldBackTheEventsBehindIt) {
  // 'boom' raises before OnSocket appends to got, so its absence from the result is expected; the
  // error log is where it shows.
  NetworkManager::AddEvent("boom", std::nullopt);
  NetworkManager::AddEvent("1", "after");
  engine.Step();
  EXPECT_EQ(Got(), (std::vector<std::string>{"1=after"}));
  std::vector<std::string> errors = Lines(engine::LogLevel::Error);
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) {
    return e.find("handler failed") != std::string::npos;
  })) << "the script error is logged";
}

TEST_F(NetworkManagerTest, SendingOnClosedConnectionsIsDroppedSilently) {
  Run(lua, "net:SendMessage(1, 'x'); net:SendMineMessage(2, 'y'); net:CloseConnect(); net:CloseMine()");
  // SocketClient logs the second of these texts when a message is sent after its Close, so its
  // absence shows that the manager drops the message without getting that far.
  EXPECT_FALSE(engine.log().Contains("no send..."));
  EXPECT_FALSE(engine.log().Contains("client.connected----->>false"));
  EXPECT_EQ(Eval("net:IsConnected()"), "false");
}

TEST_F(NetworkManagerTest, TeardownClosesBothConnectionsAndEmptiesTheQueue) {
  MineServer mine;
  mine.Start();
  Run(lua,
      "net:SendConnect('" + server.Address() + "'); net:ConnectMine('127.0.0.1', " + std::to_string(mine.port()) + ")");
  ASSERT_TRUE(StepUntilScript("#got == 2"));
  // No frame is stepped after this, so the event is still queued when the host is destroyed and
  // teardown has to discard it.
  NetworkManager::AddEvent("7", "left over");
  // The destruction takes effect inside this call: the log and the queue are checked right after
  // it, with no frame in between.
  engine::Object::DestroyImmediate(host);
  EXPECT_TRUE(engine.log().Contains("~NetworkManager was destroy"));
  EXPECT_EQ(NetworkManager::PendingEvents(), 0u);
  // The I/O side may still be finishing the closed connections. The queue is checked again after
  // it has settled, because a late close event would otherwise go unnoticed.
  ASSERT_TRUE(testing_support::SettleNetwork(engine));
  EXPECT_EQ(NetworkManager::PendingEvents(), 0u) << "nothing of the closed connections arrives later";
}

}  // namespace
