#pragma once
// SocketClient: the mine connection. A TCP connection carrying frames of a
// little-endian 32-bit code, a 32-bit body length and a gzip body of UTF-8
// text; each direction optionally runs through its own RC4 cipher, frame
// headers included. Received messages and connection events become events in
// the network manager's queue, passing the main-thread inbox as the game
// connection's do, so that both arrive there in the order they happened.
// Events still in the inbox when the client is destroyed are dropped.
//
// Threads: ConnectServer, SendMessage, Close, OnRegister, OnRemove and
// SetSecurity run on the main thread; the connect and read completions
// (OnConnect, OnRead, OnReceive) and the write completion on the I/O thread.
// `client` and the ciphers are guarded by the stream lock; the receive buffer
// by its own lock, held by the one read chain and by the main thread's resets.
// A completion of a connection that is no longer `client` (closed or replaced
// by the main thread) changes nothing and queues nothing.

#include "game/framework/Protocol.h"
#include "game/net/LoginAux.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine::net {
class TcpConnection;
}

class SocketClient : public std::enable_shared_from_this<SocketClient> {
 public:
  static constexpr size_t MAX_READ = 131072;
  // Largest body length a frame header may announce, and the largest text a
  // body may inflate to: beyond it the frame is a protocol error (a loss of
  // kind Exception), not a reason to wait or allocate without limit.
  static constexpr int32_t kMaxFrameBody = 16 * 1024 * 1024;

  SocketClient();
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  void OnRegister(int32_t mode = 0);
  void ConnectServer(const std::string& host, int port);
  bool Connected() const;
  void SendMessage(int32_t cmd, const std::string& buffer);
  void Close();
  void OnRemove();
  // Installs a cipher keyed with key: outbound when mode is true, inbound when
  // false. A null key installs an unkeyed cipher.
  void SetSecurity(bool mode, const std::vector<uint8_t>* key);

  LuaFramework::SocketStatus Status() const { return status_.load(); }
  int32_t mode() const { return mode_; }
  int32_t RecTimes() const;

  // The frame for (cmd, text), before any cipher: header and gzip body.
  static std::vector<uint8_t> BuildFrame(int32_t cmd, const std::string& text);
  // Takes bytes as if they had just been read (tests drive the framing with it).
  // Throws for a protocol or decoding fault, as the read chain would see it.
  void OnReceive(uint8_t* bytes, size_t count);

 private:
  using Connection = std::shared_ptr<engine::net::TcpConnection>;

  bool IsCurrent(const Connection& connection) const;
  void OnConnect(const Connection& connection, const std::string& error);
  void BeginRead(const Connection& connection);
  void OnRead(const Connection& connection, const std::string& error, size_t count);
  // Reports the end of connection once, if it is still `client`.
  void ConnectionLost(const Connection& connection, LuaFramework::DisType kind, const std::string& message);
  const char* Code(LuaFramework::DisType kind) const;
  const char* ConnectedCode() const;
  // Hands an event to the network manager's queue on the main thread.
  void Queue(std::string code, std::optional<std::string> payload);

  mutable std::mutex streamLock_;  // client_ and the ciphers
  Connection client_;
  LoginAux aux_;

  std::mutex receiveLock_;  // memStream_
  std::vector<uint8_t> memStream_;
  // The target of the outstanding read; shared with that read, so it outlives
  // this client when the read completes after teardown.
  std::shared_ptr<std::vector<uint8_t>> byteBuffer_;

  std::atomic<int32_t> mode_{0};
  std::atomic<LuaFramework::SocketStatus> status_{LuaFramework::SocketStatus::Null};
};
