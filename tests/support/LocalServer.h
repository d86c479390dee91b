#pragma once
// A server process on 127.0.0.1 for tests that speak to a real peer: started
// with its arguments, its port read from the first line it prints that says
// "port N" (any case), stopped when the object goes. Every later line it prints
// is kept so a test can wait for an event the server reports.

#include "tests/support/TestEngine.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LocalServer {
 public:
  explicit LocalServer(std::vector<std::string> argv);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // The static file server of the Python standard library over directory.
  static std::vector<std::string> StaticFiles(const std::string& directory);
  // tests/support/web_peer.py: status codes, stalls, drops, headers, cookies.
  static std::vector<std::string> WebPeer();

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;
  // Waits (real time) until the server has printed exactly this line.
  bool WaitForLine(const std::string& line, double seconds = 10.0);
  // Every line printed so far, in order.
  std::vector<std::string> Lines();

 private:
  void ReadLoop(int fd);

  int pid_ = -1;
  int port_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool eof_ = false;
};

// Steps frames (with a short real pause between them, as real peers need real
// time) until pred holds or the real-time limit passes; returns pred().
bool StepUntil(TestEngine& engine, const std::function<bool()>& pred, double seconds = 10.0);

}  // namespace testing_support
