#pragma once
// TcpConnection: an IPv4 TCP client whose connect, read and write completions
// run on the I/O thread (IoService), never on the main thread. Nagle's
// algorithm is off. Errors reach the completions as text; an empty text is
// success.
//
// Timeouts: connecting is abandoned after connectTimeoutMs; a write that has
// not gone out after sendTimeoutMs fails and closes the connection, as any
// failed write does (a frame cut in the middle leaves nothing usable on the
// stream); the pending read then completes with an error. The receive timeout
// is set on the socket (SO_RCVTIMEO) but an asynchronous read waits for as long
// as the peer stays silent: an idle connection is not a dead one.
//
// Any thread may call the operations; one read at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::net {

struct TcpOptions {
  int connectTimeoutMs = 3000;
  int sendTimeoutMs = 3000;
  int receiveTimeoutMs = 3000;
  bool noDelay = true;
};

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
 public:
  using ConnectDone = std::function<void(const std::string& error)>;
  // n == 0 with no error: the peer closed its side.
  using ReadDone = std::function<void(const std::string& error, size_t n)>;
  using WriteDone = std::function<void(const std::string& error)>;

  static std::shared_ptr<TcpConnection> Create(TcpOptions options = {});
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // The family the connection resolves and connects with.
  static constexpr const char* kAddressFamily = "IPv4";

  // Resolves host (IPv4 only) and connects to the first address that answers.
  void AsyncConnect(std::string host, uint16_t port, ConnectDone done);
  // Reads what has arrived, up to size bytes, into data; data must stay valid
  // until done runs.
  void AsyncRead(uint8_t* data, size_t size, ReadDone done);
  // Writes every byte; writes go out in call order.
  void AsyncWrite(std::vector<uint8_t> bytes, WriteDone done);
  // Connected and not closed since.
  bool connected() const { return connected_.load(); }
  // Closes the socket; pending operations complete with an error.
  void Close();

  struct Impl;

 private:
  struct Passkey {};

 public:
  TcpConnection(Passkey, TcpOptions options);

 private:
  void WriteNext();  // on the strand

  std::unique_ptr<Impl> impl_;
  std::atomic<bool> connected_{false};
};

}  // namespace engine::net
