// The mine connection: framing of what arrives (in one read, split anywhere,
// broken), the connection events of mode 1, and the cipher per direction,
// against the mine test server on loopback.

#include "apps/devserver/MineServer.h"
#include "engine/net/Gzip.h"
#include "game/net/NetworkManager.h"
#include "game/net/SocketClient.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/net/RefusingPort.h"
#include "tests/support/net/SettleNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using devserver::MineServer;
using LuaFramework::NetworkManager;
using LuaFramework::SocketEvent;
using LuaFramework::SocketStatus;
using testing_support::SettleNetwork;
using testing_support::StepUntil;

namespace {

// Uses the client's own frame builder, so these tests check reading against writing. The wire test
// with a raw peer further down covers the cipher separately.
std::vector<uint8_t> Frame(int32_t code, const std::string& text) { return SocketClient::BuildFrame(code, text); }

// Lays out the 8-byte frame header by hand, which allows lengths that fit no real body: code
// first, then body length, each as 32 bits with the lowest byte first. Header(5, -1) gives 05 00
// 00 00 ff ff ff ff. The casts to unsigned keep the shifts free of sign extension.
std::vector<uint8_t> Header(int32_t code, int32_t length) {
  std::vector<uint8_t> h(8);
  for (int i = 0; i < 4; ++i) {
    h[i] = static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * i));
    h[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
  }
  return h;
}

// Drives a client without any socket: bytes are fed straight into OnReceive, and the resulting
// events are read from the network manager's static queue. They get there by way of the
// main-thread inbox, so a frame has to be stepped before they can be seen, which TakeAll does.
class SocketClientTest : public ::testing::Test {
 protected:
  SocketClientTest() {
    // The queue is shared by the whole process; events left by an earlier test are thrown away
    // here, and the destructor does the same for the next one.
    TakeAll();
    // Mode 1 selects the mine connection's event codes: 50106 for connected, 50104 for a fault and
    // 50105 for a close by the server. Mode 0 is covered by the last test.
    client->OnRegister(1);
  }
  ~SocketClientTest() override {
    client->OnRemove();
    TakeAll();
  }
  // Runs the receive code on the test's own thread, so a broken frame throws to the caller. On a
  // live connection the same fault turns into a 50104 event instead.
  void Feed(std::vector<uint8_t> bytes) { client->OnReceive(bytes.data(), bytes.size()); }

  // What reached the network manager's queue by the next frame (the client's
  // events pass the main-thread inbox).
  std::vector<SocketEvent> TakeAll() {
    // One step is enough to move what the inbox holds into the queue that is drained below.
    engine.Step();
    std::vector<SocketEvent> out;
    while (auto e = NetworkManager::TakeEvent()) out.push_back(std::move(*e));
    return out;
  }
  // Steps frames until n more events have arrived (the I/O thread queues them).
  std::vector<SocketEvent> WaitEvents(size_t n, double seconds = 10.0) {
    std::vector<SocketEvent> out;
    StepUntil(
        engine,
        [&] {
          while (auto e = NetworkManager::TakeEvent()) out.push_back(std::move(*e));
          // Whatever is queued is taken in one go, so more than n events can come back, and after
          // a timeout fewer. Comparing the whole vector therefore catches surplus events as well
          // as missing ones.
          return out.size() >= n;
        },
        seconds);
    return out;
  }
  // Everything the I/O thread still had to say, once it has said it.
  std::vector<SocketEvent> Settled() {
    // Used to show that nothing more follows: an empty result counts only after the I/O thread has
    // finished.
    EXPECT_TRUE(SettleNetwork(engine));
    return TakeAll();
  }

  // Declared before client, so the engine is built first and destroyed last. The constructor
  // relies on it too, since TakeAll steps it.
  testing_support::TestEngine engine;
  std::shared_ptr<SocketClient> client = std::make_shared<SocketClient>();
};

TEST_F(SocketClientTest, TwoFramesInOneReadAreBothQueuedInOrder) {
  std::vector<uint8_t> bytes = Frame(1001, "first");
  // A negative code is printed as signed decimal. The "|" stays part of the text, because this
  // framing carries the code in the header.
  std::vector<uint8_t> second = Frame(-7, "第二|two");
  bytes.insert(bytes.end(), second.begin(), second.end());
  Feed(bytes);
  EXPECT_EQ(TakeAll(), (std::vector<SocketEvent>{{"1001", "first"}, {"-7", "第二|two"}}));
}

TEST_F(SocketClientTest, AFrameSplitAtAnyByteIsQueuedOnceItsLastByteArrives) {
  std::vector<uint8_t> frame = Frame(2002, std::string(300, 'z') + "end");
  // The cuts fall within the header, right behind it and throughout the body. The same client
  // serves the whole loop, so a frame that left a byte in the buffer would spoil the next round.
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    SCOPED_TRACE(cut);
    Feed(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(cut)));
    ASSERT_EQ(TakeAll(), std::vector<SocketEvent>{});
    Feed(std::vector<uint8_t>(frame.begin() + static_cast<ptrdiff_t>(cut), frame.end()));
    ASSERT_EQ(TakeAll(), (std::vector<SocketEvent>{{"2002", std::string(300, 'z') + "end"}}));
  }
}

TEST_F(SocketClientTest, ABrokenFrameIsAnErrorAndLeavesNothingBuffered) {
  std::vector<uint8_t> notGzip = Header(5, 4);
  notGzip.insert(notGzip.end(), {'a', 'b', 'c', 'd'});
  std::vector<uint8_t> bomb = Header(6, 0);
  // Spaces compress so well that the body's length on the wire passes the header check. The bound
  // can be noticed only while inflating, where the content turns out one byte too long.
  std::vector<uint8_t> bombBody = engine::net::Gzip::Compress(std::string(SocketClient::kMaxFrameBody + 1, ' '));
  std::vector<uint8_t> bombHeader = Header(6, static_cast<int32_t>(bombBody.size()));
  bomb = bombHeader;
  bomb.insert(bomb.end(), bombBody.begin(), bombBody.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Case> cases = {
      {"a body that is not gzip", notGzip, "gzip: "},
      {"a negative length", Header(5, -1), "frame length -1 out of range"},
      {"a length above the bound", Header(5, SocketClient::kMaxFrameBody + 1), "frame length 16777217 out of range"},
      {"a body inflating past the bound", bomb, "gzip: content larger than"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.bytes.push_back(0);  // more than 8 bytes, so the header is read
    try {
      Feed(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      // rfind with position 0 tests for a prefix, so the rest of the message is left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(TakeAll(), std::vector<SocketEvent>{});
    // Had the extra zero byte stayed buffered, this frame's header would be read one byte off and
    // the event would be wrong or missing.
    Feed(Frame(9, "after"));  // what follows a fault starts a new buffer
    EXPECT_EQ(TakeAll(), (std::vector<SocketEvent>{{"9", "after"}}));
  }
}

TEST_F(SocketClientTest, IllFormedUtf8InABodyArrivesAsReplacementCharacters) {
  struct Case {
    std::string body;
    std::string text;
  };
  // A sequence cut short becomes one replacement character, as with e7 9f. Where the second byte
  // cannot follow the first, each byte is replaced on its own: c0 af gives two, ed a0 80 gives
  // three. The last case puts a valid four-byte character ahead of a cut one. The literal around
  // \xff is split because the hex escape would otherwise take in the "b".
  std::vector<Case> cases = {
      {"矿 ok", "矿 ok"},
      {"a\xff"
       "b",
       "a\uFFFD"
       "b"},
      {"cut \xe7\x9f", "cut \uFFFD"},
      {"\xc0\xaf overlong", "\uFFFD\uFFFD overlong"},
      {"\xed\xa0\x80 surrogate", "\uFFFD\uFFFD\uFFFD surrogate"},
      {"0123456789abcdef\xf0\x9f\x98\x80 ok \xf0\x9f", "0123456789abcdef\U0001F600 ok \uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Feed(Frame(1, c.body));
    EXPECT_EQ(TakeAll(), (std::vector<SocketEvent>{{"1", c.text}}));
  }
}

TEST_F(SocketClientTest, AHeaderAnnouncingTheBoundStillWaitsForItsBody) {
  // The bound itself, 16777216, is still a legal length. With 9 bytes present the header has been
  // read, and the client must wait for the remaining body without raising an error.
  std::vector<uint8_t> bytes = Header(5, SocketClient::kMaxFrameBody);
  bytes.push_back(0x1f);
  EXPECT_NO_THROW(Feed(bytes));
  EXPECT_EQ(TakeAll(), std::vector<SocketEvent>{});
}

// Adds a real loopback server to the base fixture. Events now originate on the I/O thread, so
// these tests wait with WaitEvents and use Settled to show that nothing else arrived.
class MineConnectionTest : public SocketClientTest {
 protected:
  void Connect(MineServer& server) {
    // Counting from the present number lets the helper be used more than once on the same server.
    // A failing ASSERT in here leaves the helper, not the test that called it.
    int before = server.connections();
    client->ConnectServer("127.0.0.1", server.port());
    // The client may see its connect complete before the server's accept has run.
    ASSERT_TRUE(server.WaitFor([&] { return server.connections() > before; }));
    // Exactly one event, without data, is accepted. An event left over from an earlier connection
    // would fail here, which several tests below depend on.
    ASSERT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50106", std::nullopt}}));
    EXPECT_EQ(client->Status(), SocketStatus::Connected);
    EXPECT_TRUE(client->Connected());
  }
};

TEST_F(MineConnectionTest, AMessageGoesOutAndItsEchoIsQueued) {
  MineServer server;
  server.Start();
  Connect(server);
  client->SendMessage(3001, "{\"mine\":\"矿\"}");
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"3001", "{\"mine\":\"矿\"}"}}));
  // The echo has already come back, so the server is known to have recorded the message and no
  // extra wait is needed.
  EXPECT_EQ(server.Received(), (std::vector<std::pair<int32_t, std::string>>{{3001, "{\"mine\":\"矿\"}"}}));
}

TEST_F(MineConnectionTest, FramesSplitAcrossWritesOfTheServerArriveWhole) {
  MineServer::Options options;
  options.echo = false;
  MineServer server(options);
  server.Start();
  Connect(server);
  // Each write but the last ends inside a frame and follows a whole one, whose
  // event shows that the client has read that write before the next is sent.
  auto bytes = [](std::initializer_list<std::pair<const std::vector<uint8_t>*, std::pair<size_t, size_t>>> parts) {
    std::vector<uint8_t> out;
    for (const auto& [frame, range] : parts)
      out.insert(out.end(), frame->begin() + range.first, frame->begin() + range.second);
    return out;
  };
  std::vector<uint8_t> z = Frame(0, "zero"), a = Frame(1, "one"), b = Frame(2, "two");
  // Five bytes of a are its 4-byte code and the first byte of its length, so the length itself is
  // split between two reads.
  server.SendRaw(bytes({{&z, {0, z.size()}}, {&a, {0, 5}}}));  // a header cut after 5 bytes
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"0", "zero"}}));
  server.SendRaw(bytes({{&a, {5, a.size()}}, {&b, {0, b.size() - 3}}}));  // a body cut 3 bytes short
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"1", "one"}}));
  server.SendRaw(bytes({{&b, {b.size() - 3, b.size()}}}));
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"2", "two"}}));
}

TEST_F(MineConnectionTest, EachWayTheConnectionEndsQueuesOneEvent) {
  struct Case {
    const char* name;
    std::function<void(MineServer&)> end;
    SocketEvent event;
  };
  // An orderly end of the stream is reported as 50105, a frame the client cannot accept as 50104.
  // An empty expected text means that just the code is compared.
  std::vector<Case> cases = {
      {"the server closes", [](MineServer& s) { s.CloseClients(); }, {"50105", "bytesRead < 1"}},
      {"a negative length",
       [](MineServer& s) {
         std::vector<uint8_t> bytes = Header(4, -5);
         // A ninth byte, so that the client goes on to read the header.
         bytes.push_back(0);
         s.SendRaw(bytes);
       },
       {"50104", "frame length -5 out of range (0 to 16777216)"}},
      {"a body that is not gzip",
       [](MineServer& s) {
         std::vector<uint8_t> bytes = Header(4, 3);
         bytes.insert(bytes.end(), {'x', 'y', 'z'});
         s.SendRaw(bytes);
       },
       {"50104", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MineServer::Options options;
    options.echo = false;
    MineServer server(options);
    server.Start();
    Connect(server);
    c.end(server);
    std::vector<SocketEvent> events = WaitEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, c.event.first);
    if (!c.event.second->empty()) {
      EXPECT_EQ(events[0].second, c.event.second);
    }
    EXPECT_EQ(client->Status(), SocketStatus::Logout);
    EXPECT_FALSE(client->Connected());
    // After a fault the client drops the connection itself, and that must not be reported as a
    // second loss. The loop goes on with the same client, so each case also shows that it can
    // connect again.
    EXPECT_EQ(Settled(), std::vector<SocketEvent>{}) << "one loss, one event";
  }
}

TEST_F(MineConnectionTest, AStalledWriteIsOneLossAndTheNextConnectIsAccepted) {
  MineServer::Options stalled;
  // The server accepts but does not read, so the socket buffers fill up and the client's write
  // cannot finish.
  stalled.read = false;
  MineServer server(stalled), next;
  server.Start();
  next.Start();
  Connect(server);
  // Text gzip cannot shrink much: far more than the loopback buffers hold.
  std::string noise(24 << 20, ' ');
  uint32_t x = 12345;
  // Fills the text with repeatable pseudo-random characters. The remainder lies in 0 to 89, so the
  // characters run from '!' (33) to 'z' (122) and stay plain ASCII.
  for (char& c : noise) c = static_cast<char>('!' + (x = x * 1103515245u + 12345u) % 90u);
  client->SendMessage(1, noise);
  // Still queued when the first write fails; it must be dropped along with it and not produce an
  // event of its own.
  client->SendMessage(2, "behind the stalled one");
  // WaitEvents gives up after 10 seconds, so the client's write timeout has to be shorter than
  // that for this test to pass.
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50104", "write timed out"}}));
  EXPECT_TRUE(engine.log().Contains("OnWrite--->>>write timed out"));
  EXPECT_EQ(client->Status(), SocketStatus::Logout);
  EXPECT_FALSE(client->Connected());
  EXPECT_EQ(Settled(), std::vector<SocketEvent>{}) << "one loss, one event";
  Connect(next);
}

TEST_F(MineConnectionTest, AClosedPortQueuesTheConnectFailure) {
  testing_support::RefusingPort refusing;
  client->ConnectServer("127.0.0.1", refusing.port());
  // Connecting does not block: the call returns with the attempt pending, and the refusal is
  // reported later as an event.
  EXPECT_EQ(client->Status(), SocketStatus::Connecting);
  // A failed connect shares code 50104 with a connection lost to a fault; the text is what
  // distinguishes them.
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50104", "连接失败或者超时"}}));
  EXPECT_TRUE(engine.log().Contains("Connection was closed by the server:>连接失败或者超时 Distype:>Exception"));
  EXPECT_EQ(client->Status(), SocketStatus::Logout);
}

TEST_F(MineConnectionTest, ConnectingWhileConnectedOnlyLogsTheStatusLine) {
  MineServer server;
  server.Start();
  Connect(server);
  client->ConnectServer("127.0.0.1", server.port());
  EXPECT_TRUE(engine.log().Contains("Status is not Null && Status is not Logout"));
  // Settling first gives a wrongly started second attempt the time to show itself, as an event or
  // in the server's count.
  EXPECT_EQ(Settled(), std::vector<SocketEvent>{});
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(MineConnectionTest, ALocalCloseQueuesNothingAndSendingAfterItIsDropped) {
  MineServer server;
  server.Start();
  Connect(server);
  // Closing from this side is no loss to report, so neither 50104 nor 50105 may follow. The
  // message sent afterwards leaves a log line and nothing else.
  client->Close();
  client->SendMessage(1, "late");
  EXPECT_TRUE(engine.log().Contains("client.connected----->>false"));
  EXPECT_EQ(Settled(), std::vector<SocketEvent>{});
  EXPECT_EQ(client->Status(), SocketStatus::Logout);
}

TEST_F(MineConnectionTest, AConnectionClosedWhileConnectingQueuesNothing) {
  MineServer server;
  server.Start();
  client->ConnectServer("127.0.0.1", server.port());
  // Called before any frame has run, so the connect's completion, whatever its outcome, finds the
  // attempt already given up.
  client->Close();
  EXPECT_EQ(client->Status(), SocketStatus::Logout);
  // The next attempt's connect event is the sentinel: the first attempt's
  // completion (resolved before it) queued nothing ahead of it.
  Connect(server);
}

TEST_F(MineConnectionTest, BytesLeftFromAnEarlierConnectionDoNotPrefixTheNextOne) {
  MineServer::Options options;
  options.echo = false;
  MineServer first(options), second(options);
  first.Start();
  second.Start();
  Connect(first);
  std::vector<uint8_t> frame = Frame(1, "whole");
  // Eleven bytes are the 8-byte header and 3 bytes of body, which leaves the client waiting in the
  // middle of a frame when the connection ends.
  first.SendRaw(std::vector<uint8_t>(frame.begin(), frame.begin() + 11));  // a header and a bit
  first.CloseClients();                                                    // after those bytes
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50105", "bytesRead < 1"}}));
  Connect(second);
  // If the 11 old bytes were still buffered, this frame would be taken for the rest of the first
  // one's body and "fresh" would not arrive.
  second.Send(2, "fresh");
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"2", "fresh"}}));
}

TEST_F(MineConnectionTest, EachDirectionRunsThroughItsOwnCipher) {
  std::vector<uint8_t> up = {'u', 'p', 'k', 'e', 'y'}, down = {'d', 'o', 'w', 'n'};
  MineServer::Options options;
  options.inboundKey = up;
  options.outboundKey = down;
  MineServer server(options);
  server.Start();
  // True sets the key for what the client sends, false the key for what it receives, so they pair
  // with the server's inbound and outbound keys. Swapped keys would garble both directions.
  client->SetSecurity(true, &up);
  client->SetSecurity(false, &down);
  Connect(server);
  // One message would not be enough: the second and third decode correctly only if both ends carry
  // on from where the previous frame left the cipher.
  for (int i = 0; i < 3; ++i) client->SendMessage(10 + i, "secret " + std::to_string(i));
  EXPECT_EQ(WaitEvents(3), (std::vector<SocketEvent>{{"10", "secret 0"}, {"11", "secret 1"}, {"12", "secret 2"}}))
      << "the cipher states run on across frames in both directions";
}

// RC4 written here from its definition, apart from the client's own, and checked
// against the published key streams before it judges the bytes on the wire.
std::vector<uint8_t> Rc4Stream(const std::vector<uint8_t>& key, size_t n) {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  // Key schedule: s stays a permutation of 0 to 255 because its entries are only swapped. For the
  // key 1 2 3 4 5, j goes 1, 3, 8 in the first three rounds. The key must not be empty, since its
  // size is the divisor.
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[static_cast<size_t>(i) % key.size()]) & 255;
    std::swap(s[i], s[j]);
  }
  std::vector<uint8_t> out(n);
  // Produces the key stream byte by byte, continuing to swap as it goes. Asking for more bytes
  // extends the stream without changing its beginning.
  for (size_t k = 0, i = 0, j = 0; k < n; ++k) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    out[k] = s[(s[i] + s[j]) & 255];
  }
  return out;
}

TEST_F(MineConnectionTest, TheBytesOnTheWireAreTheFramesUnderThePublishedKeyStream) {
  const std::vector<uint8_t> key = {1, 2, 3, 4, 5};
  // The stream has to be at least as long as the longest frame below, because the loops index it
  // by position in the frame.
  std::vector<uint8_t> stream = Rc4Stream(key, 4096);
  const uint8_t published[32] = {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3, 0x52,
                                 0x4a, 0x0a, 0x11, 0x18, 0xa8, 0x69, 0x82, 0x94, 0x4f, 0x18, 0xfc,
                                 0x82, 0xd5, 0x89, 0xc4, 0x03, 0xa4, 0x7a, 0x0d, 0x09, 0x19};
  ASSERT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 32), std::vector<uint8_t>(published, published + 32));

  // A raw peer on loopback: whatever arrives is kept as it is.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one at bind; getsockname reads it back for the
  // client to connect to.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  client->SetSecurity(true, &key);
  client->SetSecurity(false, &key);
  client->ConnectServer("127.0.0.1", ntohs(addr.sin_port));
  // Accept runs on this same thread after the connect was started; the listening socket's backlog
  // holds the connection until then.
  int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50106", std::nullopt}}));

  // Up: the frame arrives under the key stream from its first byte.
  std::vector<uint8_t> frame = Frame(77, "dig at 3,4");
  client->SendMessage(77, "dig at 3,4");
  std::vector<uint8_t> wire(frame.size());
  // One recv may return part of the frame, so reading continues until the expected size is
  // reached. A result of 0 means the client has closed, and the assertion stops the loop.
  for (size_t got = 0; got < wire.size();) {
    ssize_t n = ::recv(peer, wire.data() + got, wire.size() - got, 0);
    ASSERT_GT(n, 0);
    got += static_cast<size_t>(n);
  }
  // XOR with the same stream undoes the encryption. The comparison that follows relies on
  // BuildFrame giving the same bytes for the same code and text.
  for (size_t i = 0; i < wire.size(); ++i) wire[i] ^= stream[i];
  EXPECT_EQ(wire, frame);

  // Down: a frame sent under the key stream reads as the plain frame.
  std::vector<uint8_t> down = Frame(5, "treasure");
  // Starts at stream[0] again although the upward frame has already used up part of the same key's
  // stream: each direction keeps its own cipher state.
  for (size_t i = 0; i < down.size(); ++i) down[i] ^= stream[i];
  ASSERT_EQ(::send(peer, down.data(), down.size(), 0), static_cast<ssize_t>(down.size()));
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"5", "treasure"}}));
  client->Close();
  ::close(peer);
  ::close(listener);
}

TEST_F(MineConnectionTest, ModeZeroUsesTheGameCodes) {
  // Replaces the mode 1 set by the fixture. Connected is now 50101 and a close by the server
  // 50103, which is why the Connect helper, with its expected 50106, is not used here.
  client->OnRegister(0);
  MineServer server;
  server.Start();
  client->ConnectServer("127.0.0.1", server.port());
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50101", std::nullopt}}));
  // The client can see its connect complete before the server has accepted, and CloseClients needs
  // an accepted client to close.
  ASSERT_TRUE(server.WaitFor([&] { return server.connections() == 1; }));
  server.CloseClients();
  EXPECT_EQ(WaitEvents(1), (std::vector<SocketEvent>{{"50103", "bytesRead < 1"}}));
}

}  // namespace
