#pragma once
// MineServer: a mine server on loopback speaking the framed gzip protocol
// (little-endian code and length, gzip body), each direction optionally
// enciphered with RC4 keyed per connection. With echo on, every frame it
// receives is sent back unchanged; tests push frames or raw bytes themselves.
// Serves on its own thread from Start() until Stop() or destruction.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

class MineServer {
 public:
  struct Options {
    bool echo = true;
    // False: never reads what clients send, so their writes stall once the
    // socket buffers are full.
    bool read = true;
    std::vector<uint8_t> inboundKey;   // deciphers what clients send; empty: plain
    std::vector<uint8_t> outboundKey;  // enciphers what the server sends; empty: plain
  };
  explicit MineServer(Options options);
  MineServer() : MineServer(Options{}) {}
  ~MineServer();
  MineServer(const MineServer&) = delete;
  MineServer& operator=(const MineServer&) = delete;

  void Start(int port = 0);
  void Stop();
  int port() const;

  // To every connected client (through its outbound cipher).
  void Send(int32_t code, const std::string& text);
  void SendRaw(std::vector<uint8_t> bytes);
  // Closes every client connection (an orderly end of stream, after what was
  // sent to it before).
  void CloseClients();

  std::vector<std::pair<int32_t, std::string>> Received() const;
  int connections() const;
  bool WaitFor(const std::function<bool()>& pred, double seconds = 10.0) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
