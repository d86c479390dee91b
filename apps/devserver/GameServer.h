#pragma once
// GameServer: the game server's two faces on one loopback port, for tests,
// benchmarks and the development server.
//
// HTTP:
//   GET /login?user=NAME          200 "ok", sets the cookie SESSION=tok-NAME
//   GET /login?user=NAME&twice=1  the same after a first SESSION=stale-NAME
//   GET /status?code=N            answers status N with body "status N"
//   anything else                 404
// WebSocket on "/ws" (per-message deflate, window bits 12 both ways): reads the
// SESSION cookie of the handshake; text frames "code|payload" are echoed, except
//   "whoami|"            answered "whoami|<session>"
//   "push|N"             answered by N frames "200|i"
//   "close|CODE REASON"  the server closes with that code and reason
//   "drop|"              the server drops the connection without a close frame
//
// Start() listens on 127.0.0.1 (port 0: any free port) and serves on its own
// thread until Stop() or destruction.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

class GameServer {
 public:
  GameServer();
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  void Start(int port = 0);
  void Stop();
  int port() const;
  std::string HttpUrl(const std::string& pathAndQuery) const;
  // "127.0.0.1:<port>", the bare address the scripts pass to SendConnect.
  std::string Address() const;

  // Frames pushed to every open game connection.
  void Push(const std::string& frame);

  // What the server saw, in arrival order.
  std::vector<std::string> Sessions() const;  // SESSION cookie of each handshake ("-": none)
  std::vector<std::string> Received() const;  // text frames
  // Real-time wait until pred holds (checked whenever the server saw something).
  bool WaitFor(const std::function<bool()>& pred, double seconds = 10.0) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
