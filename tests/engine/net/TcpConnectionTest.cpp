// The TCP client's completions: refused connects, ordered writes, the end of
// stream, and a local close ending a pending read.

#include "apps/devserver/MineServer.h"
#include "engine/core/PendingWork.h"
#include "engine/net/Gzip.h"
#include "engine/net/IoService.h"
#include "engine/net/TcpConnection.h"
#include "tests/support/net/RefusingPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using devserver::MineServer;
using engine::net::TcpConnection;

namespace {

// A mine frame: little-endian code and length, then a gzip body.
std::vector<uint8_t> Frame(int32_t code, const std::string& text) {
  std::vector<uint8_t> body = engine::net::Gzip::Compress(text);
  // The first eight bytes are the header: four for the code and four for the length.
  std::vector<uint8_t> frame(8);
  // Writes the lowest byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00.
  auto put = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) frame[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, static_cast<uint32_t>(code));
  // The length covers the compressed body, without the eight header bytes.
  put(4, static_cast<uint32_t>(body.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

// Turns the asynchronous connect into a blocking call and returns its error, empty on success. It
// must not be called on the I/O thread, which would then wait for a completion that it has to run
// itself.
std::string ConnectAndWait(const std::shared_ptr<TcpConnection>& c, int port) {
  std::promise<std::string> done;
  c->AsyncConnect("127.0.0.1", static_cast<uint16_t>(port), [&](const std::string& error) {
    EXPECT_TRUE(engine::net::IoService::Get().onIoThread()) << "completions run on the I/O thread";
    done.set_value(error);
  });
  return done.get_future().get();
}

struct ReadResult {
  std::string error;
  size_t n;
};

// Waits for a single read, which may fill just part of the buffer; n tells how much is valid. An
// empty error with n at 0 marks the end of the stream.
ReadResult ReadOnce(const std::shared_ptr<TcpConnection>& c, std::vector<uint8_t>& buffer) {
  std::promise<ReadResult> done;
  c->AsyncRead(buffer.data(), buffer.size(), [&](const std::string& e, size_t n) { done.set_value({e, n}); });
  return done.get_future().get();
}

TEST(TcpConnectionTest, ConnectingToAClosedPortReportsTheError) {
  testing_support::RefusingPort refusing;
  auto c = TcpConnection::Create();
  EXPECT_FALSE(ConnectAndWait(c, refusing.port()).empty());
  EXPECT_FALSE(c->connected());
}

TEST(TcpConnectionTest, AConnectIsPendingWorkUntilItsOutcomeIsHandedOver) {
  // What a frame-stepped host waits for between frames (engine/core/PendingWork.h).
  MineServer server;
  server.Start(0);
  testing_support::RefusingPort refusing;
  // Success and refusal both have to end the pending work, or a host waiting on it would hang
  // after a failed connect.
  for (int port : {server.port(), refusing.port()}) {
    SCOPED_TRACE(port);
    auto c = TcpConnection::Create();
    // Atomic because the completion sets it on the I/O thread while the test reads it here.
    std::atomic<bool> handedOver{false};
    c->AsyncConnect("127.0.0.1", static_cast<uint16_t>(port), [&](const std::string&) { handedOver = true; });
    EXPECT_TRUE(engine::PendingWork::WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(handedOver) << "the wait ends only once the outcome is handed over";
    EXPECT_EQ(engine::PendingWork::Count(), 0u);
  }
}

TEST(TcpConnectionTest, WritesGoOutInCallOrderAndTheEndOfStreamReadsAsZero) {
  MineServer server;  // echoes each frame
  server.Start();
  auto c = TcpConnection::Create();
  ASSERT_EQ(ConnectAndWait(c, server.port()), "");
  EXPECT_TRUE(c->connected());
  std::vector<uint8_t> expected;
  for (int i = 0; i < 20; ++i) {
    // Code, length and letter differ from frame to frame (1000 a's, 1001 b's and so on), so
    // swapped or mixed writes can't go unnoticed.
    std::vector<uint8_t> frame = Frame(i, std::string(1000 + i, 'a' + i % 26));
    expected.insert(expected.end(), frame.begin(), frame.end());
    // The write takes the frame over by move, so its bytes have to be copied into expected first.
    c->AsyncWrite(std::move(frame), [](const std::string& e) { EXPECT_EQ(e, ""); });
  }
  ASSERT_TRUE(server.WaitFor([&] { return server.Received().size() == 20; }));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(server.Received()[i].first, i);

  std::vector<uint8_t> got, buffer(4096);
  // TCP keeps no frame borders, so pieces are collected until the total length is reached. A zero
  // read fails the test here instead of looping for good.
  while (got.size() < expected.size()) {
    ReadResult r = ReadOnce(c, buffer);
    ASSERT_EQ(r.error, "");
    ASSERT_GT(r.n, 0u);
    got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(r.n));
  }
  EXPECT_EQ(got, expected);

  server.CloseClients();
  ReadResult end = ReadOnce(c, buffer);
  EXPECT_EQ(end.error, "");
  // A close by the other side is an orderly end, not an error: no message and zero bytes.
  EXPECT_EQ(end.n, 0u);
}

TEST(TcpConnectionTest, ALocalCloseEndsAPendingReadWithAnError) {
  MineServer server;
  server.Start();
  auto c = TcpConnection::Create();
  ASSERT_EQ(ConnectAndWait(c, server.port()), "");
  std::vector<uint8_t> buffer(64);
  std::promise<ReadResult> done;
  // The server has nothing to echo, so this read stays pending. The buffer and the promise have to
  // live until its completion has run, which the get() below waits for.
  c->AsyncRead(buffer.data(), buffer.size(), [&](const std::string& e, size_t n) { done.set_value({e, n}); });
  c->Close();
  EXPECT_FALSE(c->connected());
  ReadResult r = done.get_future().get();
  // A local close is reported as an error, which lets a reader tell it from the peer's end of
  // stream.
  EXPECT_NE(r.error, "");
}

}  // namespace
