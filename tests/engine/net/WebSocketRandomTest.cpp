// The values RFC 6455 wants fresh and unpredictable: the handshake key of each
// connection and the masking key of each frame the client sends, read off the
// wire by a bare peer of the test's own.

#include "engine/net/WebSocket.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using engine::net::WebSocket;
using engine::net::WebSocketOptions;
using testing_support::StepUntil;

namespace {

// Accepts on 127.0.0.1, answers each handshake and records its key and the
// masking key of every frame that follows.
class BarePeer {
 public:
  // The address asks for port 0, so the kernel picks a free port and getsockname reads it back
  // into port_ for Url(). The accept thread starts last because it uses listen_ at once. The mutex
  // and vectors declared after accept_ are already built by then, since members are initialised
  // before this body runs.
  BarePeer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(listen_, 128);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    accept_ = std::thread([this] {
      // The loop ends when accept fails, which is what the destructor brings about by shutting the
      // listening socket down.
      for (int fd; (fd = ::accept(listen_, nullptr, nullptr)) >= 0;) {
        std::lock_guard lock(mutex_);
        fds_.push_back(fd);
        readers_.emplace_back([this, fd] { Serve(fd); });
      }
    });
  }
  // The order matters. The accept thread is stopped first, so fds_ and readers_ can't grow any
  // more. Shutting the connections down then wakes readers blocked in recv. Descriptors are closed
  // only after the readers are joined, so no reader can touch a number the system has already
  // handed out again.
  ~BarePeer() {
    ::shutdown(listen_, SHUT_RDWR);
    accept_.join();
    std::vector<std::thread> readers;
    {
      std::lock_guard lock(mutex_);
      for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
      // The threads are moved out under the lock but joined without it: a reader may still need
      // mutex_ in Note() before it can finish.
      readers.swap(readers_);
    }
    for (auto& t : readers) t.join();
    for (int fd : fds_) ::close(fd);
    ::close(listen_);
  }
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws"; }

  // Waits until pred(keys, masks) holds.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&, const std::vector<uint32_t>&)>& pred) {
    // The predicate runs with mutex_ held, so it must not call keys() or masks(), which take the
    // same lock. After 20 seconds the result is whatever the predicate says then.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return pred(keys_, masks_); });
  }
  std::vector<std::string> keys() {
    std::lock_guard lock(mutex_);
    return keys_;
  }
  std::vector<uint32_t> masks() {
    std::lock_guard lock(mutex_);
    return masks_;
  }

 private:
  static bool ReadExactly(int fd, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    // recv may hand over fewer bytes than asked for, so the loop goes on until all have come. Size
    // 0 succeeds without touching the socket, which is what an empty payload needs.
    while (size > 0) {
      ssize_t n = ::recv(fd, p, size, 0);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  void Serve(int fd) {
    // The request is read one byte at a time so that nothing beyond the blank line is consumed;
    // what follows belongs to the frame loop.
    std::string request;
    char c;
    while (request.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) request += c;
    const std::string field = "Sec-WebSocket-Key: ";
    size_t at = request.find(field);
    if (at == std::string::npos) return;
    // The length is the line end minus the start of the value. With the field at 100, its 19
    // characters put the value at 119; a line end at 143 gives 143 - 100 - 19 = 24 characters.
    std::string key = request.substr(at + field.size(), request.find("\r\n", at) - at - field.size());
    // RFC 6455 derives the accept value from the key joined to this fixed GUID, hashed with SHA-1
    // and put in base64. A client checks it, so a wrong value would fail the handshake.
    std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    // The 20-byte digest becomes 28 characters, and EVP_EncodeBlock adds a terminating zero, which
    // the string built from this buffer relies on.
    unsigned char accept[64];
    EVP_EncodeBlock(accept, digest, SHA_DIGEST_LENGTH);
    std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        std::string(reinterpret_cast<char*>(accept)) + "\r\n\r\n";
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    Note([&] { keys_.push_back(key); });
    for (;;) {
      uint8_t head[2];
      if (!ReadExactly(fd, head, 2)) return;
      // The low seven bits are the length itself up to 125. 126 means two more bytes hold it and
      // 127 means eight, most significant first: 01 2C gives 1 * 256 + 44 = 300.
      uint64_t length = head[1] & 0x7f;
      if (length >= 126) {
        uint8_t ext[8];
        size_t n = length == 126 ? 2 : 8;
        if (!ReadExactly(fd, ext, n)) return;
        length = 0;
        for (size_t i = 0; i < n; ++i) length = length << 8 | ext[i];
      }
      // A frame without the mask bit is recorded as mask 0.
      uint8_t mask[4] = {};
      if ((head[1] & 0x80) && !ReadExactly(fd, mask, 4)) return;
      // The payload is thrown away, but it has to be read to bring the stream to the next frame
      // header.
      std::vector<uint8_t> payload(length);
      if (!ReadExactly(fd, payload.data(), payload.size())) return;
      uint32_t value;
      std::memcpy(&value, mask, 4);
      Note([&] { masks_.push_back(value); });
    }
  }
  // Applies a change under the mutex and wakes the waiters after releasing it, so a woken
  // WaitFor() can take the lock at once. The change runs before this returns, so callers may
  // capture locals by reference.
  template <class F>
  void Note(F&& change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  int listen_ = -1;
  int port_ = 0;
  std::thread accept_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Serve() leaves its descriptor open when it returns; the destructor closes them together.
  std::vector<int> fds_;
  std::vector<std::thread> readers_;
  std::vector<std::string> keys_;
  std::vector<uint32_t> masks_;
};

// The engine is never stepped here: the test thread blocks in WaitFor(), so the handshakes have to
// go out without any frame running.
TEST(WebSocketRandomTest, EveryConnectionSendsItsOwnHandshakeKey) {
  testing_support::TestEngine engine;
  BarePeer peer;
  std::vector<std::shared_ptr<WebSocket>> sockets;
  for (int i = 0; i < 100; ++i) {
    WebSocketOptions options;
    options.url = peer.Url();
    sockets.push_back(WebSocket::Create(options));
    sockets.back()->Connect();
  }
  ASSERT_TRUE(peer.WaitFor([](const auto& keys, const auto&) { return keys.size() == 100; }));
  std::vector<std::string> keys = peer.keys();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
  for (const auto& key : keys) EXPECT_EQ(key.size(), 24u) << key;  // 16 bytes in base64
}

TEST(WebSocketRandomTest, EveryFrameHasItsOwnMask) {
  testing_support::TestEngine engine;
  BarePeer peer;
  WebSocketOptions options;
  options.url = peer.Url();
  auto ws = WebSocket::Create(options);
  ws->Connect();
  // Sending starts only once the socket is open, and that state is reached by stepping the engine.
  // Send() returns a failure object that tests false on success, hence ASSERT_FALSE below.
  ASSERT_TRUE(StepUntil(engine, [&] { return ws->isOpen(); }));
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(ws->Send("1|" + std::to_string(i)));
  ASSERT_TRUE(peer.WaitFor([](const auto&, const auto& masks) { return masks.size() == 1000; }));
  std::vector<uint32_t> masks = peer.masks();
  // Fresh 32-bit values repeat by chance about once in 8,600 runs of 1,000;
  // a generator that cycles repeats hundreds of times.
  EXPECT_GE(std::set<uint32_t>(masks.begin(), masks.end()).size(), masks.size() - 1);
}

}  // namespace
