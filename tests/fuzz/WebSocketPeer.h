#pragma once
// A WebSocket server on 127.0.0.1 that plays back given bytes: it accepts one
// connection, answers the opening handshake (offering permessage-deflate when
// asked), writes the bytes as they are, ends its side and waits for the
// client's end. The fuzz targets of frames from a server drive the game
// connection against it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

namespace fuzz_targets {

class WebSocketPeer {
 public:
  WebSocketPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~WebSocketPeer() {
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  WebSocketPeer(const WebSocketPeer&) = delete;
  WebSocketPeer& operator=(const WebSocketPeer&) = delete;

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws"; }

  // Serves the next connection on a thread of its own; Finish waits for it.
  void Serve(std::string bytes, bool deflate) {
    Finish();
    thread_ = std::thread([this, bytes = std::move(bytes), deflate] { ServeOne(bytes, deflate); });
  }
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }

  // An unmasked server frame: FIN, opcode, payload.
  static std::string Frame(uint8_t opcode, std::string_view payload) {
    std::string out(1, static_cast<char>(0x80 | opcode));
    const uint64_t n = payload.size();
    if (n < 126) {
      out.push_back(static_cast<char>(n));
    } else if (n < 65536) {
      out.push_back(126);
      out.push_back(static_cast<char>(n >> 8));
      out.push_back(static_cast<char>(n));
    } else {
      out.push_back(127);
      for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>(n >> (8 * i)));
    }
    return out.append(payload);
  }

 private:
  static std::string AcceptKey(const std::string& key) {
    std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    unsigned char encoded[64];
    int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
  }

  static bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }

  static void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void ServeOne(const std::string& bytes, bool deflate) {
    if (!Readable(listener_, 5000)) return;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && Readable(fd, 5000)) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    std::string key;
    const std::string header = "Sec-WebSocket-Key: ";
    if (size_t at = request.find(header); at != std::string::npos) {
      size_t end = request.find("\r\n", at);
      key = request.substr(at + header.size(), end - at - header.size());
    }
    std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
        AcceptKey(key) + "\r\n";
    if (deflate)
      answer +=
          "Sec-WebSocket-Extensions: permessage-deflate; server_max_window_bits=12; client_max_window_bits=12\r\n";
    WriteAll(fd, answer + "\r\n");
    WriteAll(fd, bytes);
    // Our end first, then whatever the client still says until its end.
    ::shutdown(fd, SHUT_WR);
    while (Readable(fd, 5000) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace fuzz_targets
