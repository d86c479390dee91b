// The WebSocket client against a server that is not ours (the npm "ws"
// package, with per-message deflate and window bits 12) and against a silent
// TCP peer: what the handshake offers, what goes out compressed, how each kind
// of end reaches the callbacks, and wss:// with a certificate authority of the
// test's own.

#include "engine/net/WebSocket.h"
#include "tests/support/LocalServer.h"
#include "tests/support/net/NodePeer.h"
#include "tests/support/net/RefusingPort.h"
#include "tests/support/net/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using engine::net::WebSocket;
using engine::net::WebSocketOptions;
using engine::net::WebSocketState;
using testing_support::LocalServer;
using testing_support::NodePeer;
using testing_support::StepUntil;
using testing_support::TestEngine;

namespace {

// The options shared by nearly all tests here. The threshold of 10 is what the 9-byte and 10-byte
// messages probe, and the cookie is what the peer reports back as its session line.
WebSocketOptions GameOptions(const std::string& url) {
  WebSocketOptions o;
  o.url = url;
  o.deflate.enabled = true;
  o.deflate.clientMaxWindowBits = 12;
  o.deflate.serverMaxWindowBits = 12;
  o.deflate.threshold = 10;
  o.cookies.emplace_back("SESSION", "s-123");
  return o;
}

// What a connection reported, in order.
struct Recorder {
  std::vector<std::string> events;
  // The callbacks capture this, so the recorder must stay at the same address for as long as the
  // socket can still call them. Each event becomes one string, which lets a test compare a whole
  // history, order included.
  void Attach(WebSocket& ws) {
    ws.onOpen = [this] { events.push_back("open"); };
    ws.onMessage = [this](const std::string& t) { events.push_back("message " + t); };
    ws.onError = [this](const std::string& e) { events.push_back("error " + e); };
    ws.onClose = [this](uint16_t code, const std::string& r) {
      events.push_back("close " + std::to_string(code) + " " + r);
    };
  }
  // rfind with position 0 can match only at the start of the string, so this is a prefix test that
  // doesn't search the rest.
  bool Has(const std::string& prefix) const {
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }
  bool Closed() const { return Has("close "); }
};

// Looks at the lines printed so far and doesn't wait. Call it after a WaitForLine() for something
// the peer prints later.
bool HasLine(LocalServer& server, const std::string& prefix) {
  for (const auto& l : server.Lines())
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

// Sends a burst of messages in one frame and closes at once: the peer must
// see every message, in order, before the closing handshake ends.
void BurstThenClose(TestEngine& engine, LocalServer& server, const WebSocketOptions& o) {
  auto ws = WebSocket::Create(o);
  Recorder r;
  r.Attach(*ws);
  ws->Connect();
  // Waiting for a close as well ends the wait early when the connection fails, and the next
  // assertion then prints the first event as the reason.
  ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("open") || r.Closed(); }));
  ASSERT_TRUE(r.Has("open")) << (r.events.empty() ? "" : r.events[0]);
  constexpr int kBurst = 300;
  std::vector<std::string> sent;
  // Every third message, 100 of the 300, carries 200 extra characters. The others are at most 5
  // bytes, such as "7|299", and stay below the compression threshold of 10.
  for (int i = 0; i < kBurst; ++i) {
    // Short ones go out plain, long ones compressed: both kinds of frame interleave.
    sent.push_back("message 7|" + std::to_string(i) + std::string(i % 3 == 0 ? 200 : 0, 'z'));
    // The list holds the lines the peer should print; dropping the 8 characters of "message "
    // leaves the text to send, so "message 7|1" goes out as "7|1".
    ASSERT_FALSE(ws->Send(sent.back().substr(8)));
  }
  // No Step() runs between the first Send() and this Close(), so the close is requested while the
  // burst may still be waiting to go out.
  ASSERT_FALSE(ws->Close(1000, "done"));
  ASSERT_TRUE(StepUntil(engine, [&] { return r.Closed(); }));
  EXPECT_EQ(r.events.back(), "close 1000 done");
  // The peer prints what it read on its own thread: wait for the last line.
  EXPECT_TRUE(server.WaitForLine(sent.back()));
  // The peer prints other kinds of line too, so only the message lines are kept. Comparing the
  // full lists catches a lost, repeated or reordered message alike.
  std::vector<std::string> got;
  for (const auto& l : server.Lines())
    if (l.rfind("message ", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, sent);
}

class WebSocketTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp() and keeps the test body from running, so without a usable Node
  // peer the tests are skipped with the reason and don't fail.
  void SetUp() override {
    std::string why;
    if (!NodePeer::Ensure(&why)) GTEST_SKIP() << why;
  }
  // EXPECT is used because ASSERT returns without a value and so can't be used in a function that
  // returns one.
  std::unique_ptr<LocalServer> StartPeer(std::vector<std::string> args) {
    auto server = std::make_unique<LocalServer>(NodePeer::Command(std::move(args)));
    EXPECT_TRUE(server->ok());
    return server;
  }
  std::string Url(const LocalServer& s, const char* scheme = "ws", const char* host = "127.0.0.1") {
    return std::string(scheme) + "://" + host + ":" + std::to_string(s.port()) + "/ws";
  }

  // A fixture member outlives the locals of a test body, so the sockets created there are
  // destroyed before the engine.
  TestEngine engine;
};

TEST_F(WebSocketTest, TheHandshakeNegotiatesDeflateWithWindowBits12AndPresentsTheCookie) {
  auto server = StartPeer({"server"});
  auto ws = WebSocket::Create(GameOptions(Url(*server)));
  Recorder r;
  r.Attach(*ws);
  ws->Connect();
  ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("open"); }));
  EXPECT_TRUE(ws->isOpen());
  // The extensions are searched for each parameter separately, so the test doesn't depend on their
  // order in the answer.
  EXPECT_NE(ws->negotiatedExtensions().find("permessage-deflate"), std::string::npos);
  EXPECT_NE(ws->negotiatedExtensions().find("server_max_window_bits=12"), std::string::npos);
  EXPECT_NE(ws->negotiatedExtensions().find("client_max_window_bits=12"), std::string::npos);
  EXPECT_TRUE(server->WaitForLine("session s-123"));
}

TEST_F(WebSocketTest, AMessageUnderTenBytesGoesOutUncompressedAndOneOfTenCompressed) {
  auto server = StartPeer({"server"});
  auto ws = WebSocket::Create(GameOptions(Url(*server)));
  Recorder r;
  r.Attach(*ws);
  ws->Connect();
  ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("open"); }));
  ASSERT_FALSE(ws->Send("1001|abcd"));  // 9 bytes
  // RSV1 is the frame header bit that permessage-deflate sets on a compressed message. Here it is
  // clear, and the length equals the text's own 9 bytes.
  ASSERT_TRUE(server->WaitForLine("frame rsv1=0 len=9"));
  ASSERT_FALSE(ws->Send("1001|abcde"));  // 10 bytes
  ASSERT_TRUE(server->WaitForLine("message 1001|abcde"));
  // The message line has already been waited for, so this can look without waiting. The length is
  // left out because the compressed size is up to deflate.
  EXPECT_TRUE(HasLine(*server, "frame rsv1=1 ")) << "the 10-byte message carries the compressed bit";
  ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("message 1001|abcde"); }));
  EXPECT_TRUE(r.Has("message 1001|abcd")) << "both echoes arrive, inflated";
}

TEST_F(WebSocketTest, AServerThatAcceptsAndNeverAnswersEndsInAnErrorAfterTheConnectTimeout) {
  auto server = StartPeer({"silent"});
  WebSocketOptions o = GameOptions(Url(*server));
  // Half a second keeps the test short, while the 5 second limit on stepping below leaves ample
  // room for the timeout to fire.
  o.connectTimeoutSeconds = 0.5;
  auto ws = WebSocket::Create(o);
  Recorder r;
  r.Attach(*ws);
  ws->Connect();
  // The peer reports the accepted connection first, so what runs out afterwards is the wait for
  // the handshake answer and not the TCP connect.
  ASSERT_TRUE(server->WaitForLine("accepted"));
  ASSERT_TRUE(StepUntil(
      engine, [&] { return r.Closed(); }, 5.0));
  // The whole history is compared: no open, one error, then one close. 1006 is the code RFC 6455
  // reserves for a connection that ended without a close frame; it is never sent on the wire.
  EXPECT_EQ(r.events, (std::vector<std::string>{"error connect timed out", "close 1006 connect timed out"}));
  EXPECT_EQ(ws->state(), WebSocketState::Closed);
}

// Three ways to end an open connection run against the same server, each on a fresh socket. Only
// the lost connection reports an error before its close; the two orderly ends report the code and
// reason alone.
TEST_F(WebSocketTest, EachKindOfEndReachesTheCallbacksOnce) {
  struct Case {
    const char* name;
    std::function<void(WebSocket&)> end;
    std::vector<std::string> tail;  // events after "open"
  };
  std::vector<Case> cases = {
      {"the server closes", [](WebSocket& ws) { ws.Send("close|4001 bye now"); }, {"close 4001 bye now"}},
      {"a local close is answered", [](WebSocket& ws) { ws.Close(1000, "done"); }, {"close 1000 done"}},
      {"the server vanishes mid-stream",
       [](WebSocket& ws) { ws.Send("drop|"); },
       {"error read: End of file", "close 1006 read: End of file"}},
  };
  auto server = StartPeer({"server"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ws = WebSocket::Create(GameOptions(Url(*server)));
    Recorder r;
    r.Attach(*ws);
    ws->Connect();
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("open"); }));
    c.end(*ws);
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Closed(); }));
    // Three more frames run after the close, so a callback delivered twice would show up in the
    // comparison below.
    engine.Step(3);
    std::vector<std::string> expected{"open"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(r.events, expected);
    // After the close the object is finished: Send() reports Disposed as its result and doesn't
    // throw.
    EXPECT_EQ(ws->Send("late|x").kind, engine::net::WebSocketFailure::Kind::Disposed);
  }
}

// Checks back-pressure in two halves. With no frame running, unread messages pile up until the
// reader pauses; then stepping delivers them and reading goes on until all 2000 have come.
TEST_F(WebSocketTest, ReadingStopsWhileTheMainThreadHoldsTooMuchAndResumesAsItDrains) {
  auto server = StartPeer({"server", "--quiet"});
  WebSocketOptions o = GameOptions(Url(*server));
  o.maxQueuedBytes = 1000;  // each "200|i" is charged about 70 bytes
  auto ws = WebSocket::Create(o);
  std::vector<std::string> got;
  ws->onMessage = [&](const std::string& t) { got.push_back(t); };
  ws->Connect();
  ASSERT_TRUE(StepUntil(engine, [&] { return ws->isOpen(); }));
  // Asks the peer for 2000 messages, "200|0" to "200|1999", far more than the queue limit lets in
  // at once.
  ASSERT_FALSE(ws->Send("push|2000"));
  // No frame runs meanwhile: the reader must stop by itself.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ws->readingPaused() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_TRUE(ws->readingPaused());
  engine.Step();
  EXPECT_GT(got.size(), 0u);
  // At about 70 bytes each, 14 messages make 980 and the 15th passes the limit of 1000, so 16
  // leaves a little slack.
  EXPECT_LE(got.size(), 16u) << "what was read before the stop, and no more";
  ASSERT_TRUE(StepUntil(engine, [&] { return got.size() == 2000; }));
  // Checking each number in turn shows that pausing and resuming neither lost nor swapped a
  // message.
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], "200|" + std::to_string(i));
  EXPECT_FALSE(ws->readingPaused());
}

TEST_F(WebSocketTest, ABurstSentInOneFrameArrivesInOrderBeforeTheClose) {
  auto server = StartPeer({"server"});
  BurstThenClose(engine, *server, GameOptions(Url(*server)));
}

TEST_F(WebSocketTest, ARefusedConnectionIsAnErrorThenAnAbnormalClose) {
  testing_support::RefusingPort refusing;
  auto ws = WebSocket::Create(GameOptions("ws://127.0.0.1:" + std::to_string(refusing.port()) + "/ws"));
  Recorder r;
  r.Attach(*ws);
  ws->Connect();
  ASSERT_TRUE(StepUntil(engine, [&] { return r.Closed(); }));
  ASSERT_EQ(r.events.size(), 2u);
  // Only the start is compared, because the rest of the text describes the system's own error.
  EXPECT_EQ(r.events[0].rfind("error connect: ", 0), 0u) << r.events[0];
  EXPECT_EQ(r.events[1].rfind("close 1006 ", 0), 0u) << r.events[1];
}

TEST_F(WebSocketTest, DroppingTheLastHandleDeliversNothingMore) {
  auto server = StartPeer({"server"});
  auto ws = WebSocket::Create(GameOptions(Url(*server)));
  bool called = false;
  ws->onOpen = [&] { called = true; };
  ws->onClose = [&](uint16_t, const std::string&) { called = true; };
  ws->Connect();
  // The handle goes away before any frame has run, so neither callback can have been delivered
  // yet. Ten frames then give a late open or close the chance to show itself.
  ws.reset();
  engine.Step(10);
  EXPECT_FALSE(called);
}

TEST_F(WebSocketTest, AnAddressThatIsNotWebSocketIsRefusedAtCreation) {
  // In turn: a scheme of another protocol, no scheme at all, nothing after the slashes, and a path
  // with an empty host. Create() throws for each, so Connect() is never reached.
  for (const char* url : {"http://127.0.0.1/ws", "127.0.0.1:80/ws", "ws://", "ws:///ws"}) {
    SCOPED_TRACE(url);
    EXPECT_THROW(WebSocket::Create(GameOptions(url)), std::invalid_argument);
  }
}

// A certificate authority of the test's own and a server certificate it signed
// for the name "localhost" only.
class SecureWebSocketTest : public WebSocketTest {
 protected:
  void SetUp() override {
    WebSocketTest::SetUp();
    // GTEST_SKIP in the base SetUp() returns from that function alone. Without this check the
    // certificates and the server would be set up for a test that is already skipped.
    if (IsSkipped()) return;
    const std::string d = engine.dir().path();
    ASSERT_TRUE(testing_support::MakeTestCertificates(d)) << "openssl could not make the test certificates";
    ca = d + "/ca.pem";
    // The server gets the paths of the certificate and key, so it can start only after they have
    // been made.
    server = StartPeer({"server", "--tls", d + "/server.pem", d + "/server.key"});
  }
  std::string ca;
  std::unique_ptr<LocalServer> server;
};

TEST_F(SecureWebSocketTest, WssOpensWhenTheChainAndTheHostNameVerify) {
  {
    // The URL must say localhost, the one name the certificate covers, and caFile must name the
    // test's authority; the failing cases further down each take away one of the two.
    WebSocketOptions o = GameOptions(Url(*server, "wss", "localhost"));
    o.caFile = ca;
    auto ws = WebSocket::Create(o);
    Recorder r;
    r.Attach(*ws);
    ws->Connect();
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("open") || r.Closed(); }));
    ASSERT_TRUE(r.Has("open")) << (r.events.empty() ? "" : r.events[0]);
    ws->Send("1001|over tls, compressed");
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Has("message "); }));
    EXPECT_TRUE(r.Has("message 1001|over tls, compressed"));
  }
}

// The same burst as over plain ws, now through TLS: closing at once must not cut off messages
// still on their way through the encrypted stream.
TEST_F(SecureWebSocketTest, ABurstSentInOneFrameArrivesInOrderBeforeTheClose) {
  WebSocketOptions o = GameOptions(Url(*server, "wss", "localhost"));
  o.caFile = ca;
  BurstThenClose(engine, *server, o);
}

TEST_F(SecureWebSocketTest, WssFailsForAnUntrustedChainOrAnotherHostName) {
  struct Case {
    const char* name;
    std::string url;
    bool trustTestCa;
  };
  // Each case breaks one condition and keeps the other. The first uses the right name without
  // trusting the authority; the second trusts it but connects by an address the certificate
  // doesn't cover.
  std::vector<Case> cases = {
      {"untrusted chain", Url(*server, "wss", "localhost"), false},
      {"name mismatch", Url(*server, "wss", "127.0.0.1"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketOptions o = GameOptions(c.url);
    if (c.trustTestCa) o.caFile = ca;
    auto ws = WebSocket::Create(o);
    Recorder r;
    r.Attach(*ws);
    ws->Connect();
    ASSERT_TRUE(StepUntil(engine, [&] { return r.Closed(); }));
    // A failed verification must end the attempt before the socket opens, so the error has to come
    // from the TLS handshake with no open event.
    EXPECT_FALSE(r.Has("open"));
    EXPECT_TRUE(r.Has("error tls handshake: ")) << (r.events.empty() ? "" : r.events[0]);
  }
}

}  // namespace
